import { describe, expect, it } from 'vitest';
import type { JobStatus } from '@/api/types';
import { catalogues, setLocale } from '@/i18n';
import { caseTabs, isCaseTab } from '@/views/case/case_tabs';
import { applyStatusFilter, jobOptionText, plannableJobs, statusArgument } from '@/views/jobs/job_lists';
import { jobTarget } from '@/views/jobs/job_route';
import {
  emptyVehicleForm,
  newCaseData,
  parseMileage,
  settleSelectedJob,
  vehicleData,
  vehicleFormOf,
} from '@/views/vehicles/vehicle_form';
import { job, vehicle } from './fixtures';

const ofStatus = (...statuses: JobStatus[]) => statuses.map((status, i) => job({ id: `j${i}`, status }));

describe('job lists', () => {
  it('keeps billed jobs as open but drops paid and cancelled ones', () => {
    const jobs = ofStatus('anfrage', 'abgerechnet', 'bezahlt', 'storniert', 'abgeschlossen');
    expect(applyStatusFilter(jobs, 'offen').map((j) => j.status)).toEqual(['anfrage', 'abgerechnet', 'abgeschlossen']);
    expect(applyStatusFilter(jobs, 'alle')).toHaveLength(5);
    expect([statusArgument('offen'), statusArgument('alle'), statusArgument('bezahlt')]).toEqual([null, null, 'bezahlt']);
  });

  it('offers billed, paid and cancelled jobs for planning only when the dialog is for them', () => {
    const jobs = ofStatus('eingeplant', 'abgerechnet', 'bezahlt', 'storniert');
    expect(plannableJobs(jobs, null).map((j) => j.status)).toEqual(['eingeplant']);
    expect(plannableJobs(jobs, 'j1').map((j) => j.status)).toEqual(['eingeplant', 'abgerechnet']);
  });

  it('names a job by number, customer and, when present, vehicle', () => {
    expect(jobOptionText(job({ vehicle_label: 'VW Golf · M-AB 1' }))).toBe('A-2026-0001 · Anna Muster · VW Golf · M-AB 1');
    expect(jobOptionText(job())).toBe('A-2026-0001 · Anna Muster');
  });

  it('opens a job with a vehicle on the vehicle page and one without in the case view', () => {
    expect(jobTarget({ id: 'j1', vehicle_id: 'v1' })).toEqual({
      path: '/fahrzeuge/v1',
      query: { auftrag: 'j1', tab: 'info' },
    });
    expect(jobTarget({ id: 'j1', vehicle_id: null })).toBe('/auftraege/j1');
  });
});

describe('the vehicle form', () => {
  it.each([
    ['', null],
    ['  ', null],
    ['0', 0],
    ['120.000', 120000],
    [' 85000 ', 85000],
    ['1,5', undefined],
    ['-3', undefined],
    ['12a', undefined],
    ['99999999999999999999', undefined],
  ])('reads the mileage %j as %j', (text, expected) => {
    expect(parseMileage(text)).toBe(expected);
  });

  it('sends optional texts trimmed or null and the make as typed', () => {
    const form = { ...emptyVehicleForm('c1'), make: ' BMW ', model: '  ', vin: ' wvw123 ', mileage: '1.500', first_registration: '' };
    expect(vehicleData(form)).toEqual({
      ok: true,
      data: {
        customer_id: 'c1',
        make: ' BMW ',
        model: null,
        variant: null,
        registration_number: null,
        vin: 'wvw123',
        first_registration: null,
        color: null,
        mileage_km: 1500,
        notes: null,
      },
    });
    expect(vehicleData({ ...form, mileage: '1,5' })).toEqual({ ok: false, field: 'mileage_km' });
  });

  it('takes a loaded vehicle with absent texts as empty and the mileage as digits', () => {
    const form = vehicleFormOf(vehicle({ model: null, mileage_km: 120000 }));
    expect(form).toMatchObject({ make: 'VW', model: '', mileage: '120000', customer_id: 'c1' });
  });

  it('creates a case with the damage texts trimmed and every other detail empty', () => {
    const data = newCaseData('c1', 'v1', ' Hagelschaden ', '');
    expect(data).toMatchObject({ customer_id: 'c1', vehicle_id: 'v1', damage_type: 'Hagelschaden', damage_description: null });
    const rest = Object.entries(data).filter(([key]) => !['customer_id', 'vehicle_id', 'damage_type'].includes(key));
    expect(rest.every(([, value]) => value === null)).toBe(true);
  });

  it('settles on the chosen case, else the newest unfinished one, else the newest', () => {
    const jobs = ofStatus('bezahlt', 'storniert', 'in_bearbeitung', 'anfrage');
    expect(settleSelectedJob(jobs, 'j3')).toBe('j3');
    expect(settleSelectedJob(jobs, 'elsewhere')).toBe('j2');
    expect(settleSelectedJob(ofStatus('bezahlt', 'storniert'), null)).toBe('j0');
    expect(settleSelectedJob([], 'j1')).toBeNull();
  });
});

describe('the case tabs', () => {
  it('lists the eight tabs in order and follows the language', () => {
    expect(caseTabs.map((tab) => tab.key)).toEqual([
      'info', 'kalkulation', 'arbeiten', 'lack', 'teile', 'fotos', 'dokumente', 'rechnungen',
    ]);
    expect(caseTabs[7]!.label).toBe('Rechnungen & Verlauf');
    setLocale('en');
    expect(caseTabs[7]!.label).toBe('Invoices & history');
    expect([isCaseTab('fotos'), isCaseTab('fahrzeug'), isCaseTab(undefined)]).toEqual([true, false, false]);
  });
});

describe('the view texts', () => {
  it('hold the full groups of the customer, vehicle, job and calendar views', () => {
    const sizes = Object.fromEntries(
      ['customers', 'vehicles', 'jobs', 'calendar'].map((group) => [group, Object.keys(catalogues.de[group]!).length]),
    );
    expect(sizes).toEqual({ customers: 36, vehicles: 52, jobs: 34, calendar: 16 });
  });
});
