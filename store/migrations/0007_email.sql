-- E-mail: the log of sent messages. What was sent is a fact: never changed, never deleted.

-- version is always 1 and, since no update is possible, archived_at keeps its inserted value.
CREATE TABLE email_message (
  id TEXT NOT NULL PRIMARY KEY CHECK (length(id) = 36),
  organization_id TEXT NOT NULL REFERENCES organization (id),
  job_id TEXT REFERENCES job (id),
  data TEXT NOT NULL CHECK (json_valid(data)),
  sent_at TEXT NOT NULL,
  version INTEGER NOT NULL CHECK (version = 1),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  created_by TEXT NOT NULL REFERENCES actor (id),
  updated_by TEXT NOT NULL REFERENCES actor (id),
  archived_at TEXT
) STRICT;

CREATE INDEX email_message_by_job ON email_message (job_id, sent_at);

CREATE TRIGGER email_message_no_update BEFORE UPDATE ON email_message FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'email_message: sent messages are immutable');
END;

CREATE TRIGGER email_message_no_delete BEFORE DELETE ON email_message FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'email_message: sent messages are kept');
END;
