// A case as get_case answers it, with every field present; a test names only what matters.
import type { CalculationData, CalculationTotals, CaseRecord, WorkCatalog } from '@/api/types';
import { defaultRates } from '@/views/case/calculation';
import { job } from './fixtures';

export function calculation(overrides: Partial<CalculationData> = {}): CalculationData {
  return {
    labour_unit: 'hours',
    hourly_rate: 8000,
    aluminium_surcharge_percent: '30',
    adhesive_surcharge_percent: '10',
    consumables_percent: '5',
    apply_consumables: false,
    panels: [],
    items: [],
    rates: { ...defaultRates(), labour: 5000, paint: 6000 },
    incidentals: {
      cavity_labour_enabled: false,
      cavity_labour_hours: '0',
      cavity_material: 0,
      adhesive_material: 0,
      rental_days: '0',
      itemize_on_documents: false,
    },
    ...overrides,
  };
}

export function totals(overrides: Partial<CalculationTotals> = {}): CalculationTotals {
  return {
    panel_lines: [],
    item_totals: [],
    dent_removal: 0,
    labour: 0,
    paint: 0,
    parts: 0,
    consumables: 0,
    cavity_labour: 0,
    paint_material: 0,
    rental_car: 0,
    extras: 0,
    net_total: 0,
    ...overrides,
  };
}

export const emptyCatalog = (): WorkCatalog => ({ groups: [] });

export function caseRecord(overrides: Partial<CaseRecord> = {}): CaseRecord {
  return {
    job: job({ id: 'j1', job_number: 'A-00007', allowed_transitions: ['besichtigung', 'abgeschlossen', 'storniert'] }),
    calculation_version: null,
    data: calculation(),
    totals: totals(),
    revisions: [],
    catalog: emptyCatalog(),
    catalog_version: null,
    settings_configured: true,
    photo_count: 0,
    ...overrides,
  };
}
