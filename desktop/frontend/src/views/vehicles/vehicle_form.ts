// The vehicle page's form as typed, and what it sends: the vehicle data and the data of a case
// created with it.
import type { Id, JobData, JobListItem, JobStatus, Vehicle, VehicleData } from '@/api/types';
import { emptyToNull } from '@/format';
import { translate } from '@/i18n';
import { jobStatusLabels } from '@/labels';
import { newJobData } from '../jobs/new_job';

export interface VehicleForm {
  customer_id: Id | null;
  make: string;
  model: string;
  variant: string;
  registration_number: string;
  vin: string;
  first_registration: string;
  color: string;
  // As typed: "120.000" is read when saving.
  mileage: string;
  notes: string;
}

type Described = Pick<Vehicle, 'make' | 'model' | 'variant'>;

// Make, model and variant, the present ones joined by blanks.
export function vehicleDescription(vehicle: Described): string {
  return [vehicle.make, vehicle.model, vehicle.variant].filter((part) => part).join(' ');
}

export function vehicleTitle(vehicle: Pick<Vehicle, 'make' | 'model' | 'registration_number'>): string {
  return [vehicle.make, vehicle.model, vehicle.registration_number].filter((part) => part).join(' · ');
}

export function emptyVehicleForm(customerId: Id | null = null): VehicleForm {
  return {
    customer_id: customerId,
    make: '',
    model: '',
    variant: '',
    registration_number: '',
    vin: '',
    first_registration: '',
    color: '',
    mileage: '',
    notes: '',
  };
}

export function vehicleFormOf(vehicle: Vehicle): VehicleForm {
  return {
    customer_id: vehicle.customer_id,
    make: vehicle.make ?? '',
    model: vehicle.model ?? '',
    variant: vehicle.variant ?? '',
    registration_number: vehicle.registration_number ?? '',
    vin: vehicle.vin ?? '',
    first_registration: vehicle.first_registration ?? '',
    color: vehicle.color ?? '',
    mileage: vehicle.mileage_km === null ? '' : String(vehicle.mileage_km),
    notes: vehicle.notes ?? '',
  };
}

// Blank gives null; dots group thousands (120.000 is 120000); anything but a whole number of zero
// or more gives undefined.
export function parseMileage(text: string): number | null | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const digits = trimmed.replace(/\./g, '');
  if (!/^\d+$/.test(digits)) return undefined;
  const value = Number(digits);
  return Number.isSafeInteger(value) ? value : undefined;
}

export type BuiltVehicle = { ok: true; data: VehicleData } | { ok: false; field: 'mileage_km' };

export function vehicleData(form: VehicleForm): BuiltVehicle {
  const mileage = parseMileage(form.mileage);
  if (mileage === undefined) return { ok: false, field: 'mileage_km' };
  return {
    ok: true,
    data: {
      customer_id: form.customer_id,
      // The make goes as typed: the back end trims it and insists on it.
      make: form.make,
      model: emptyToNull(form.model),
      variant: emptyToNull(form.variant),
      registration_number: emptyToNull(form.registration_number),
      vin: emptyToNull(form.vin),
      first_registration: form.first_registration || null,
      color: emptyToNull(form.color),
      mileage_km: mileage,
      notes: emptyToNull(form.notes),
    },
  };
}

export function newCaseData(
  customerId: Id,
  vehicleId: Id,
  damageType: string | null = null,
  damageDescription: string | null = null,
): JobData {
  return newJobData(customerId, {
    vehicle_id: vehicleId,
    damage_description: emptyToNull(damageDescription),
    damage_type: emptyToNull(damageType),
  });
}

const FINISHED: readonly JobStatus[] = ['bezahlt', 'storniert'];

// The case the page shows: the chosen one when it belongs to the vehicle, else the newest
// unfinished one, else the newest; the jobs come highest number first.
export function settleSelectedJob(jobs: readonly Pick<JobListItem, 'id' | 'status'>[], selected: Id | null): Id | null {
  if (selected !== null && jobs.some((job) => job.id === selected)) return selected;
  return (jobs.find((job) => !FINISHED.includes(job.status)) ?? jobs[0])?.id ?? null;
}

// A case as the vehicle page names it: its damage type, else the word for damage.
export const damageLabel = (job: Pick<JobListItem, 'damage_type'>) => job.damage_type || translate('vehicles.damage');

export const caseOptionText = (job: Pick<JobListItem, 'job_number' | 'damage_type' | 'status'>) =>
  `${job.job_number} · ${damageLabel(job)} · ${jobStatusLabels[job.status]}`;
