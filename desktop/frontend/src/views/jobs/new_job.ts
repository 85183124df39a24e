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
