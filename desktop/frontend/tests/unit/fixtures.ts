// Records as the back end answers them, with every field present; a test names only what matters.
import type { Customer, JobListItem, VehicleDetail } from '@/api/types';
import { newJobData } from '@/views/jobs/new_job';

export function customer(overrides: Partial<Customer> = {}): Customer {
  return {
    id: 'c1',
    version: 1,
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
    created_at: '2026-03-01T08:00:00Z',
    archived_at: null,
    ...overrides,
  };
}

export function job(overrides: Partial<JobListItem> = {}): JobListItem {
  return {
    id: 'j1',
    job_number: 'A-2026-0001',
    status: 'anfrage',
    version: 1,
    created_at: '2026-03-01T08:00:00Z',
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
    id: 'v1',
    version: 3,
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
    created_at: '2026-03-01T08:00:00Z',
    archived_at: null,
    jobs: [],
    ...overrides,
  };
}
