// The job's editable fields as its forms show them: the text key of each label, the input it is
// typed in and the hint under it. The new-job form and the case's info tab both take their job
// fields from here, so that a field reads the same wherever it is edited.
export type JobFieldInput = 'text' | 'damage_type' | 'textarea' | 'money' | 'employee' | 'date' | 'datetime';

export interface JobFieldText {
  label: string;
  input: JobFieldInput;
  hint?: string;
}

export const JOB_FIELDS = {
  damage_type: { label: 'caseview.damage_type', input: 'damage_type' },
  custom_reference: { label: 'caseview.custom_reference', input: 'text', hint: 'caseview.custom_reference_hint' },
  damage_description: { label: 'fields.damage_description', input: 'textarea' },
  insurance_company: { label: 'caseview.insurance_company', input: 'text' },
  insurance_policy_number: { label: 'caseview.policy_number', input: 'text' },
  claim_number: { label: 'caseview.claim_number', input: 'text' },
  deductible: { label: 'caseview.deductible', input: 'money' },
  assigned_employee_id: { label: 'jobs.technician', input: 'employee' },
  scheduled_start: { label: 'caseview.appointment', input: 'datetime' },
  repair_start: { label: 'caseview.repair_start', input: 'date' },
  repair_end: { label: 'caseview.repair_end', input: 'date' },
  repair_location: { label: 'caseview.repair_location', input: 'text' },
  internal_notes: { label: 'fields.internal_notes', input: 'textarea', hint: 'jobs.internal_notes_hint' },
} as const satisfies Record<string, JobFieldText>;

export type JobFieldName = keyof typeof JOB_FIELDS;
