-- Payment reminders: sent reminder letters, whose PDFs are case documents of the new kind
-- 'reminder'.

-- SQLite cannot change the kind check of an existing table, so case_document is rebuilt with the
-- same columns in the same order and every row copied unchanged. Dropping the old table fires
-- no delete trigger, and nothing references case_document yet.
CREATE TABLE case_document_new (
  id TEXT NOT NULL PRIMARY KEY CHECK (length(id) = 36),
  organization_id TEXT NOT NULL REFERENCES organization (id),
  job_id TEXT REFERENCES job (id),
  issued_document_id TEXT REFERENCES issued_document (id),
  kind TEXT NOT NULL CHECK (kind IN ('estimate', 'repair_order', 'invoice', 'cancellation', 'photo_report',
    'acceptance', 'handover', 'reminder', 'upload')),
  title TEXT NOT NULL,
  file_name TEXT NOT NULL,
  media_type TEXT NOT NULL CHECK (media_type IN ('application/pdf', 'image/jpeg', 'image/png', 'image/webp')),
  size_bytes INTEGER NOT NULL CHECK (size_bytes > 0),
  sha256 TEXT NOT NULL CHECK (length(sha256) = 64),
  source TEXT NOT NULL CHECK (json_valid(source)),
  version INTEGER NOT NULL CHECK (version >= 1),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  created_by TEXT NOT NULL REFERENCES actor (id),
  updated_by TEXT NOT NULL REFERENCES actor (id),
  archived_at TEXT,
  CHECK (job_id IS NOT NULL OR issued_document_id IS NOT NULL)
) STRICT;

INSERT INTO case_document_new (id, organization_id, job_id, issued_document_id, kind, title, file_name,
  media_type, size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by, archived_at)
SELECT id, organization_id, job_id, issued_document_id, kind, title, file_name,
  media_type, size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by, archived_at
FROM case_document;

DROP TABLE case_document;

ALTER TABLE case_document_new RENAME TO case_document;

CREATE INDEX case_document_by_job ON case_document (job_id, archived_at);
-- One archived PDF per issued invoice or cancellation; reminder letters for the same invoice are
-- extra documents.
CREATE UNIQUE INDEX case_document_one_pdf_per_issued_document ON case_document (issued_document_id)
  WHERE issued_document_id IS NOT NULL AND kind IN ('invoice', 'cancellation');

CREATE TRIGGER case_document_guard_update BEFORE UPDATE ON case_document FOR EACH ROW
WHEN NEW.id IS NOT OLD.id
  OR NEW.organization_id IS NOT OLD.organization_id
  OR NEW.job_id IS NOT OLD.job_id
  OR NEW.issued_document_id IS NOT OLD.issued_document_id
  OR NEW.kind IS NOT OLD.kind
  OR NEW.title IS NOT OLD.title
  OR NEW.file_name IS NOT OLD.file_name
  OR NEW.media_type IS NOT OLD.media_type
  OR NEW.size_bytes IS NOT OLD.size_bytes
  OR NEW.sha256 IS NOT OLD.sha256
  OR NEW.source IS NOT OLD.source
  OR NEW.created_at IS NOT OLD.created_at
  OR NEW.created_by IS NOT OLD.created_by
  OR NEW.version IS NOT OLD.version + 1
BEGIN
  SELECT RAISE(ABORT, 'case_document: content is immutable');
END;

CREATE TRIGGER case_document_guard_delete BEFORE DELETE ON case_document FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'case_document: rows are archived, not deleted');
END;

-- A sent letter is a fact: version is always 1 and archived_at keeps its inserted value.
CREATE TABLE payment_reminder (
  id TEXT NOT NULL PRIMARY KEY CHECK (length(id) = 36),
  organization_id TEXT NOT NULL REFERENCES organization (id),
  invoice_id TEXT NOT NULL REFERENCES issued_document (id),
  job_id TEXT REFERENCES job (id),
  case_document_id TEXT NOT NULL REFERENCES case_document (id),
  level TEXT NOT NULL CHECK (level IN ('reminder', 'first', 'second')),
  data TEXT NOT NULL CHECK (json_valid(data)),
  version INTEGER NOT NULL CHECK (version = 1),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  created_by TEXT NOT NULL REFERENCES actor (id),
  updated_by TEXT NOT NULL REFERENCES actor (id),
  archived_at TEXT,
  UNIQUE (invoice_id, level)
) STRICT;

CREATE INDEX payment_reminder_by_invoice ON payment_reminder (organization_id, invoice_id);

CREATE TRIGGER payment_reminder_no_update BEFORE UPDATE ON payment_reminder FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'payment_reminder: sent reminders are immutable');
END;

CREATE TRIGGER payment_reminder_no_delete BEFORE DELETE ON payment_reminder FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'payment_reminder: sent reminders are kept');
END;
