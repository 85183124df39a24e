-- The job list is read highest number first. Without an index in that order the whole list is
-- read and sorted before its first row comes, so a page that is handed the list's first rows while
-- the rest is read still waits for all of them; in this index's order the first rows come at once.

CREATE INDEX job_list_order ON job (organization_id, length(job_number) DESC, job_number DESC);
