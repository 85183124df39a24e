-- Attachments: photos of a job, referenced by the content address of their file (its SHA-256),
-- whose bytes lie in the file store beside the database.

CREATE TABLE attachment (
  id TEXT NOT NULL PRIMARY KEY CHECK (length(id) = 36),
  organization_id TEXT NOT NULL REFERENCES organization (id),
  job_id TEXT NOT NULL REFERENCES job (id),
  kind TEXT NOT NULL CHECK (kind IN ('photo')),
  original_name TEXT NOT NULL,
  media_type TEXT NOT NULL CHECK (media_type IN ('image/jpeg', 'image/png', 'image/webp')),
  size_bytes INTEGER NOT NULL CHECK (size_bytes > 0),
  sha256 TEXT NOT NULL CHECK (length(sha256) = 64),
  panel TEXT,
  caption TEXT,
  version INTEGER NOT NULL CHECK (version >= 1),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  created_by TEXT NOT NULL REFERENCES actor (id),
  updated_by TEXT NOT NULL REFERENCES actor (id),
  archived_at TEXT
) STRICT;

CREATE INDEX attachment_by_job ON attachment (job_id, archived_at);
CREATE INDEX attachment_by_sha ON attachment (sha256);

-- The file identity never changes; the description and the archive state may.
CREATE TRIGGER attachment_guard_update BEFORE UPDATE ON attachment FOR EACH ROW
WHEN NEW.id IS NOT OLD.id
  OR NEW.organization_id IS NOT OLD.organization_id
  OR NEW.job_id IS NOT OLD.job_id
  OR NEW.sha256 IS NOT OLD.sha256
  OR NEW.size_bytes IS NOT OLD.size_bytes
  OR NEW.media_type IS NOT OLD.media_type
  OR NEW.created_at IS NOT OLD.created_at
  OR NEW.created_by IS NOT OLD.created_by
  OR NEW.version IS NOT OLD.version + 1
BEGIN
  SELECT RAISE(ABORT, 'attachment: immutable column changed or version not incremented');
END;

CREATE TRIGGER attachment_guard_delete BEFORE DELETE ON attachment FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'attachment: rows are archived, not deleted');
END;
