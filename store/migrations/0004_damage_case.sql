-- Damage case: the case columns of a job, and its PDR calculation with the append-only history
-- of every saved version.

-- The job guard covers these columns unchanged: they change with any update that raises the
-- version by one.
ALTER TABLE job ADD COLUMN damage_type TEXT;
ALTER TABLE job ADD COLUMN insurance_company TEXT;
ALTER TABLE job ADD COLUMN insurance_policy_number TEXT;
ALTER TABLE job ADD COLUMN claim_number TEXT;
ALTER TABLE job ADD COLUMN deductible INTEGER CHECK (deductible IS NULL OR deductible >= 0);
ALTER TABLE job ADD COLUMN custom_reference TEXT;
ALTER TABLE job ADD COLUMN repair_start TEXT;
ALTER TABLE job ADD COLUMN repair_end TEXT;
ALTER TABLE job ADD COLUMN repair_location TEXT;

CREATE TABLE job_calculation (
  id TEXT NOT NULL PRIMARY KEY CHECK (length(id) = 36),
  organization_id TEXT NOT NULL REFERENCES organization (id),
  job_id TEXT NOT NULL UNIQUE REFERENCES job (id),
  data TEXT NOT NULL CHECK (json_valid(data)),
  version INTEGER NOT NULL CHECK (version >= 1),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  created_by TEXT NOT NULL REFERENCES actor (id),
  updated_by TEXT NOT NULL REFERENCES actor (id),
  archived_at TEXT
) STRICT;

CREATE TRIGGER job_calculation_guard_update BEFORE UPDATE ON job_calculation FOR EACH ROW
WHEN NEW.id IS NOT OLD.id
  OR NEW.organization_id IS NOT OLD.organization_id
  OR NEW.job_id IS NOT OLD.job_id
  OR NEW.created_at IS NOT OLD.created_at
  OR NEW.created_by IS NOT OLD.created_by
  OR NEW.version IS NOT OLD.version + 1
BEGIN
  SELECT RAISE(ABORT, 'job_calculation: immutable column changed or version not incremented');
END;

CREATE TRIGGER job_calculation_guard_delete BEFORE DELETE ON job_calculation FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'job_calculation: calculations are not deleted');
END;

-- One row per save, carrying the calculation's version after that save.
CREATE TABLE job_calculation_revision (
  calculation_id TEXT NOT NULL REFERENCES job_calculation (id),
  version INTEGER NOT NULL,
  data TEXT NOT NULL CHECK (json_valid(data)),
  net_total INTEGER NOT NULL,
  saved_at TEXT NOT NULL,
  saved_by TEXT NOT NULL REFERENCES actor (id),
  PRIMARY KEY (calculation_id, version)
) STRICT;

CREATE TRIGGER job_calculation_revision_immutable BEFORE UPDATE ON job_calculation_revision FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'job_calculation_revision is append-only');
END;

CREATE TRIGGER job_calculation_revision_no_delete BEFORE DELETE ON job_calculation_revision FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'job_calculation_revision is append-only');
END;
