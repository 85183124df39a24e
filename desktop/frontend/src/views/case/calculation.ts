// The calculation as the case view edits it: one working copy of `CalculationData`, changed in
// place by the four calculation tabs. Amounts are the back end's; what is here builds entries and
// items, reads what is typed and names what is shown.
import { api } from '@/api/api';
import type {
  CalculationData,
  CatalogGroup,
  CatalogItem,
  EstimateItem,
  ItemSection,
  JobStatus,
  LabourUnit,
  PaintKind,
  Panel,
  PanelEntry,
  Rates,
  RateKind,
} from '@/api/types';
import { decimalToDisplay } from '@/format';
import { germanLabels, labelTable, translate } from '@/i18n';
import { unitLabels } from '@/labels';
import { addDecimals, scaleDecimal } from './decimals';

// A billed, paid or cancelled job's calculation can no longer change.
const FROZEN: readonly JobStatus[] = ['abgerechnet', 'bezahlt', 'storniert'];
export const isFrozen = (status: JobStatus) => FROZEN.includes(status);

export const cloneJson = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

export const rateKindLabels = labelTable('calc', ['general_pdr', 'labour', 'paint', 'extra_work'] as const, 'rate_');
export const calcUnitLabels = labelTable('calc', ['hours', 'aw10', 'aw12'] as const, 'unit_');

// ---- Rates

export function defaultRates(): Rates {
  return {
    general_pdr: 0,
    labour: 0,
    paint: 0,
    extra_work: 0,
    incidentals: 0,
    rental_car_per_day: 0,
    paint_material_percent: '0',
  };
}

// Gives a calculation made before rates existed the rates of the settings (all zero when they
// cannot be read). It changes the working copy, so the calculation becomes dirty.
export async function ensureRates(data: CalculationData): Promise<Rates> {
  if (data.rates) return data.rates;
  let stored: Partial<Rates> = {};
  try {
    stored = (await api.getPdrSettings()).value.rates ?? {};
  } catch {
    // No settings to read: every rate stays 0.
  }
  // Another caller may have filled them while the settings were read.
  data.rates ??= { ...defaultRates(), ...stored };
  return data.rates;
}

// Units per hour of a labour unit: 10 or 12 labour units (AW) make one hour.
export const unitsPerHour = (unit: LabourUnit) => (unit === 'aw12' ? 12 : unit === 'aw10' ? 10 : 1);

// The hourly rate per labour unit, in fractional cents; the caller rounds.
export const ratePerUnit = (rate: number, unit: LabourUnit) => rate / unitsPerHour(unit);

// The rate of a rate kind in the calculation's rates, 0 without rates.
export const rateOf = (data: CalculationData, kind: RateKind) => data.rates?.[kind] ?? 0;

// ---- Panel entries

export function newPanelEntry(panel: Panel): PanelEntry {
  return { panel, aluminium: false, adhesive: false, dent_count: null, pricing: { kind: 'price', amount: 0 }, note: null };
}

// A dent count as typed: digits only give the number, anything else none.
export function dentCountOf(text: string): number | null {
  return /^\d+$/.test(text) ? Number(text) : null;
}

// The "Details" of an entry: its dents, its time, aluminium and adhesive, joined by " · ".
export function entrySummary(entry: PanelEntry, unit: LabourUnit): string {
  const parts: string[] = [];
  if (entry.dent_count) {
    parts.push(
      entry.dent_count === 1 ? translate('calc.dents_one') : translate('calc.dents_other', { count: entry.dent_count }),
    );
  }
  if (entry.pricing.kind === 'labour') parts.push(`${decimalToDisplay(entry.pricing.units)} ${unitLabels[unit]}`);
  if (entry.aluminium) parts.push(translate('calc.aluminium'));
  if (entry.adhesive) parts.push(translate('calc.adhesive'));
  return parts.join(' · ');
}

// ---- Items

function item(section: ItemSection, given: Partial<EstimateItem> = {}): EstimateItem {
  return {
    section,
    code: null,
    description: '',
    panel: null,
    quantity: '1',
    unit_price: 0,
    catalog_ref: null,
    paint_kind: null,
    rate: null,
    ...given,
  };
}

// The items of one section, each with its index in the list, which is also its index in the
// totals' item_totals.
export function itemsOf(data: CalculationData, section: ItemSection): { item: EstimateItem; index: number }[] {
  return data.items.map((item, index) => ({ item, index })).filter(({ item }) => item.section === section);
}

// An item typed by hand: a manual work, a part or a further incidental.
export const manualItem = (section: 'labour' | 'parts' | 'extras') => item(section);

// An item taken from a catalog item of a group, with the group's panel.
export function catalogItem(section: 'labour' | 'parts', group: CatalogGroup, entry: CatalogItem): EstimateItem {
  return item(section, {
    code: entry.code,
    description: entry.description,
    panel: group.panel,
    unit_price: entry.unit_price,
    catalog_ref: entry.key,
  });
}

// The German text of a paint item, whatever the interface language: it ends up on documents.
export function paintText(kind: PaintKind, panel: Panel | null): string {
  const text = germanLabels[`paint_${kind}`]!;
  return panel ? `${text} ${germanLabels[`panel_${panel}`]}` : text;
}

export const paintItem = (panel: Panel, kind: PaintKind) =>
  item('paint', { panel, paint_kind: kind, description: paintText(kind, panel) });

// A description that is still the default of its kind follows a change of kind; so does any
// description when the new kind is not "other", which has no text of its own.
export function setPaintKind(target: EstimateItem, kind: PaintKind): void {
  const wasDefault = target.description === paintText(target.paint_kind ?? 'other', target.panel);
  target.paint_kind = kind;
  if (wasDefault || kind !== 'other') target.description = paintText(kind, target.panel);
}

// A ticked catalog work is removed; an unticked one is added as a labour item.
export function toggleCatalogWork(items: EstimateItem[], group: CatalogGroup, entry: CatalogItem): void {
  const index = items.findIndex((existing) => existing.catalog_ref === entry.key);
  if (index >= 0) items.splice(index, 1);
  else items.push(catalogItem('labour', group, entry));
}

// Adds the chosen catalog parts: one more of a part already listed, else a new part.
export function addCatalogParts(items: EstimateItem[], groups: readonly CatalogGroup[], chosen: ReadonlySet<string>): void {
  for (const group of groups) {
    for (const entry of group.items) {
      if (!chosen.has(entry.key)) continue;
      const listed = items.find((existing) => existing.section === 'parts' && existing.catalog_ref === entry.key);
      if (listed) listed.quantity = addDecimals(listed.quantity, '1') ?? listed.quantity;
      else items.push(catalogItem('parts', group, entry));
    }
  }
}

// ---- Cavity protection labour, kept in hours, also shown in labour units

// Hours × units per hour, to one decimal: "2.08" hours at 12 AW an hour show as 25.
export const cavityUnits = (hours: string, unit: LabourUnit) => scaleDecimal(hours, labourCount(unit), 1, 1) ?? '0';

// Units ÷ units per hour, to two decimals: 25 AW at 12 an hour store "2.08".
export const cavityHours = (units: string, unit: LabourUnit) => scaleDecimal(units, 1, labourCount(unit), 2) ?? '0';

// The labour units per hour that the cavity fields count in: 12 for aw12, else 10.
export const labourCount = (unit: LabourUnit) => (unit === 'aw12' ? 12 : 10);
