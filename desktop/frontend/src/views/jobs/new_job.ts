import type { Id, JobData } from '@/api/types';

// The data of a new job for the customer: what is given, every other field empty.
export function newJobData(customerId: Id, given: Partial<Omit<JobData, 'customer_id'>> = {}): JobData {
  return {
    customer_id: customerId,
    vehicle_id: null,
    damage_description: null,
    internal_notes: null,
    scheduled_start: null,
    assigned_actor_id: null,
    assigned_employee_id: null,
    damage_type: null,
    insurance_company: null,
    insurance_policy_number: null,
    claim_number: null,
    deductible: null,
    custom_reference: null,
    repair_start: null,
    repair_end: null,
    repair_location: null,
    ...given,
  };
}

const JOB_DATA_FIELDS = Object.keys(newJobData('')) as (keyof JobData)[];

// The editable fields of a stored job (a list item carries more), to send back whole with the
// changes a form made.
export function jobDataOf(job: JobData): JobData {
  return Object.fromEntries(JOB_DATA_FIELDS.map((field) => [field, job[field]])) as unknown as JobData;
}
