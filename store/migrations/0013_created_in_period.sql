-- The period statistics count the vehicles and the open jobs taken in during the period: each read
-- is one index range over the creation instants, however many rows the workshop has from other
-- years. The vehicles' index carries archived_at before the instant, since archived vehicles are
-- never counted; the jobs' carries the status, so the billed ones are passed over in the index.

CREATE INDEX vehicle_by_created ON vehicle (organization_id, archived_at, created_at);
CREATE INDEX job_by_created ON job (organization_id, created_at, status);
