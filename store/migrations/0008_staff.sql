-- Staff: the workshop's employees, and the employee assigned to a job.

CREATE TABLE employee (
  id TEXT NOT NULL PRIMARY KEY CHECK (length(id) = 36),
  organization_id TEXT NOT NULL REFERENCES organization (id),
  first_name TEXT,
  last_name TEXT NOT NULL,
  role TEXT,
  email TEXT,
  phone TEXT,
  notes TEXT,
  version INTEGER NOT NULL CHECK (version >= 1),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  created_by TEXT NOT NULL REFERENCES actor (id),
  updated_by TEXT NOT NULL REFERENCES actor (id),
  archived_at TEXT
) STRICT;

CREATE INDEX employee_by_org ON employee (organization_id, archived_at);

CREATE TRIGGER employee_guard_update BEFORE UPDATE ON employee FOR EACH ROW
WHEN NEW.id IS NOT OLD.id
  OR NEW.organization_id IS NOT OLD.organization_id
  OR NEW.created_at IS NOT OLD.created_at
  OR NEW.created_by IS NOT OLD.created_by
  OR NEW.version IS NOT OLD.version + 1
BEGIN
  SELECT RAISE(ABORT, 'employee: immutable column changed or version not incremented');
END;

CREATE TRIGGER employee_guard_delete BEFORE DELETE ON employee FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'employee: rows are archived, not deleted');
END;

-- The last column of job; whole-row reads of job rely on this position.
ALTER TABLE job ADD COLUMN assigned_employee_id TEXT REFERENCES employee (id);

CREATE INDEX job_by_employee ON job (assigned_employee_id);
