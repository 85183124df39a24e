-- json_extract ends a text at its first U+0000, so a recipient whose name holds one was refused on
-- every issue although the copy beside the snapshot was exact. The guard now compares the member's
-- JSON text, as the snapshot writer wrote it, with the column quoted by json_quote: both escape a
-- text the same way (the quotation mark, the backslash and the controls below U+0020, the five
-- short escapes included), so the two texts are equal exactly when the names are, every character
-- of them. A snapshot without a name (its member missing or null) still goes with no name beside
-- it, as json_quote writes a missing name as null.
DROP TRIGGER issued_document_recipient_matches;
CREATE TRIGGER issued_document_recipient_matches AFTER INSERT ON issued_document FOR EACH ROW
WHEN json_quote(NEW.recipient_name) IS NOT coalesce(NEW.snapshot -> '$.recipient.name', 'null')
BEGIN
  SELECT RAISE(ABORT, 'issued_document: recipient name differs from the snapshot');
END;
