-- Issuing, cancelling and paying an invoice set its job's billing status from the job's invoices,
-- read within their organization and kind in their order. With only the job in the index, the
-- planner walks the workshop's invoices of every job in the dashboard's index instead, reading each
-- row with its whole snapshot to find the job's one or two; with all of them here it reads just
-- those.

DROP INDEX issued_document_by_job;
CREATE INDEX issued_document_by_job ON issued_document (organization_id, job_id, kind, issue_date, document_number);
