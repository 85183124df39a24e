// Records as the back end answers them, with every field present; a test names only what matters.
import type { Customer, Employee, JobListItem, RecordMeta, VehicleDetail } from '@/api/types';
import { newJobData } from '@/views/jobs/new_job';

const ACTOR = 'a0000000-0000-4000-8000-000000000001';

export function meta(version = 1): RecordMeta {
  return {
    version,
    created_at: '2026-03-01T08:00:00Z',
    updated_at: '2026-03-01T08:00:00Z',
    created_by: ACTOR,
    updated_by: ACTOR,
    archived_at: null,
  };
}

export function customer(overrides: Partial<Customer> = {}): Customer {
  return {
    ...meta(),
    id: 'c1',
    organization_id: 'o1',
    kind: 'individual',
    company_name: null,
    first_name: 'Anna',
    last_name: 'Muster',
    street: 'Hauptstraße 1',
    postal_code: '80331',
    city: 'München',
    country_code: 'DE',
    email: null,
    phone: null,
    vat_id: null,
    notes: null,
    ...overrides,
  };
}

export function employee(overrides: Partial<Employee> = {}): Employee {
  return {
    ...meta(),
    id: 'e1',
    organization_id: 'o1',
    first_name: 'Ben',
    last_name: 'Kraft',
    role: null,
    email: null,
    phone: null,
    notes: null,
    ...overrides,
  };
}

export function job(overrides: Partial<JobListItem> = {}): JobListItem {
  return {
    ...meta(),
    id: 'j1',
    organization_id: 'o1',
    job_number: 'A-2026-0001',
    status: 'anfrage',
    completed_at: null,
    ...newJobData('c1'),
    customer_name: 'Anna Muster',
    vehicle_label: null,
    employee_name: null,
    allowed_transitions: [],
    ...overrides,
  };
}

export function vehicle(overrides: Partial<VehicleDetail> = {}): VehicleDetail {
  return {
    ...meta(3),
    id: 'v1',
    organization_id: 'o1',
    customer_id: 'c1',
    customer_name: 'Anna Muster',
    make: 'VW',
    model: 'Golf',
    variant: null,
    registration_number: 'M-AB 1234',
    vin: null,
    first_registration: null,
    color: null,
    mileage_km: null,
    notes: null,
    jobs: [],
    ...overrides,
  };
}
