-- The dashboard and the statistics read the recipient and the payment sum of every invoice at
-- once. The name was parsed out of each snapshot on every read, and each sum read its payment rows
-- from the table: the name now stands beside the snapshot it is taken from, and the sums come from
-- an index alone, as does the dashboard's list of invoices.

-- It leads with the document as the index it replaces did, so every lookup by document (the
-- foreign key's check among them) still rides on an index.
CREATE INDEX payment_sum_by_document ON payment (document_id, organization_id, amount);
DROP INDEX payment_by_document;

ALTER TABLE issued_document ADD COLUMN recipient_name TEXT;

-- The backfill is the one update issued documents ever see: the guard steps aside for it alone
-- and comes back as it was.
DROP TRIGGER issued_document_immutable;
UPDATE issued_document SET recipient_name = json_extract(snapshot, '$.recipient.name');
CREATE TRIGGER issued_document_immutable BEFORE UPDATE ON issued_document FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'issued_document: issued documents are immutable');
END;

-- The snapshot stays the one truth of what was printed: a name beside it that is not its own, or
-- none where the snapshot has one, is refused. A check on the added column would let the missing
-- name through, as a check passes on NULL, and NOT NULL cannot be added without a default.
CREATE TRIGGER issued_document_recipient_matches AFTER INSERT ON issued_document FOR EACH ROW
WHEN NEW.recipient_name IS NOT json_extract(NEW.snapshot, '$.recipient.name')
BEGIN
  SELECT RAISE(ABORT, 'issued_document: recipient name differs from the snapshot');
END;

-- The dashboard's invoices in their order with every column it shows, so that listing them never
-- reads the table's rows, each of which carries its whole snapshot.
CREATE INDEX issued_document_by_kind ON issued_document
  (organization_id, kind, issue_date, document_number, id, due_date, gross_total, recipient_name);
