-- Job calendar: one index for each way a job meets a period of days, so that the calendar reads
-- the jobs of its period alone, however many other jobs the workshop has. The last one carries
-- repair_start, so that repair days spanning the period are found from the index alone.

CREATE INDEX job_by_scheduled_start ON job (organization_id, scheduled_start);
CREATE INDEX job_by_repair_start ON job (organization_id, repair_start);
CREATE INDEX job_by_repair_end ON job (organization_id, repair_end, repair_start);
