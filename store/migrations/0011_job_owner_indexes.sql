-- A customer's and a vehicle's jobs are always read within their organization. With the
-- organization first in both indexes, the planner takes them over the organization-wide indexes of
-- the calendar, which would walk every job of the workshop to find a customer's few.

DROP INDEX job_by_customer;
CREATE INDEX job_by_customer ON job (organization_id, customer_id);
DROP INDEX job_by_vehicle;
CREATE INDEX job_by_vehicle ON job (organization_id, vehicle_id);
