// The job's details as the info tab edits them, and the whole `JobData` a save sends.
import type { Cents, Id, JobData, JobListItem } from '@/api/types';
import { fromDateTimeLocal, toDateTimeLocal } from '@/components/datetime_local';
import { emptyToNull } from '@/format';
import { jobDataOf } from '../jobs/new_job';

export interface DetailsForm {
  damage_type: string;
  custom_reference: string;
  damage_description: string;
  insurance_company: string;
  insurance_policy_number: string;
  claim_number: string;
  deductible: Cents | null;
  assigned_employee_id: Id | null;
  // The value of a native date-and-time input: local, without zone.
  scheduled_start: string;
  repair_start: string;
  repair_end: string;
  repair_location: string;
  internal_notes: string;
}

export function detailsFormOf(job: JobListItem): DetailsForm {
  return {
    damage_type: job.damage_type ?? '',
    custom_reference: job.custom_reference ?? '',
    damage_description: job.damage_description ?? '',
    insurance_company: job.insurance_company ?? '',
    insurance_policy_number: job.insurance_policy_number ?? '',
    claim_number: job.claim_number ?? '',
    deductible: job.deductible,
    assigned_employee_id: job.assigned_employee_id,
    scheduled_start: toDateTimeLocal(job.scheduled_start),
    repair_start: job.repair_start ?? '',
    repair_end: job.repair_end ?? '',
    repair_location: job.repair_location ?? '',
    internal_notes: job.internal_notes ?? '',
  };
}

// Every field of the job: the form's, and those it does not show as they are stored.
export function detailsData(form: DetailsForm, job: JobListItem): JobData {
  return {
    ...jobDataOf(job),
    damage_type: emptyToNull(form.damage_type),
    custom_reference: emptyToNull(form.custom_reference),
    damage_description: emptyToNull(form.damage_description),
    insurance_company: emptyToNull(form.insurance_company),
    insurance_policy_number: emptyToNull(form.insurance_policy_number),
    claim_number: emptyToNull(form.claim_number),
    deductible: form.deductible,
    assigned_employee_id: form.assigned_employee_id,
    scheduled_start: fromDateTimeLocal(form.scheduled_start),
    repair_start: form.repair_start || null,
    repair_end: form.repair_end || null,
    repair_location: emptyToNull(form.repair_location),
    internal_notes: emptyToNull(form.internal_notes),
  };
}
