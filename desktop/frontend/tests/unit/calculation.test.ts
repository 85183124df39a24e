import { describe, expect, it, vi } from 'vitest';
import { api } from '@/api/api';
import type { CatalogGroup, EstimateItem, LabourUnit, PaintKind, Panel, PanelEntry, PdrSettings } from '@/api/types';
import { setLocale } from '@/i18n';
import {
  addCatalogParts,
  cavityHours,
  cavityUnits,
  dentCountOf,
  ensureRates,
  entrySummary,
  newPanelEntry,
  paintItem,
  setPaintKind,
  toggleCatalogWork,
} from '@/views/case/calculation';
import { addDecimals, scaleDecimal } from '@/views/case/decimals';
import { calculation } from './case_fixtures';
import { setUpViewTests } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);

const entry = (given: Partial<PanelEntry>): PanelEntry => ({ ...newPanelEntry('motorhaube'), ...given });

describe('the summary of a panel entry', () => {
  it.each<[string, Partial<PanelEntry>, LabourUnit, string]>([
    ['nothing but a price', {}, 'hours', ''],
    ['one dent', { dent_count: 1 }, 'hours', '1 Delle'],
    ['no dents counted as 0', { dent_count: 0, adhesive: true }, 'hours', 'Klebetechnik'],
    [
      'dents, time, aluminium and adhesive in that order',
      { dent_count: 12, pricing: { kind: 'labour', units: '2.5' }, aluminium: true, adhesive: true },
      'hours',
      '12 Dellen · 2,5 STD · Alu · Klebetechnik',
    ],
    ['time in labour units', { pricing: { kind: 'labour', units: '25' } }, 'aw12', '25 12 AW'],
  ])('%s', (_name, given, unit, summary) => {
    expect(entrySummary(entry(given), unit)).toBe(summary);
  });
});

describe('a dent count as typed', () => {
  it.each([
    ['12', 12],
    ['007', 7],
    ['12a', null],
    ['', null],
    [' 3', null],
    ['-1', null],
    ['1,5', null],
  ])('%j stores %s', (typed, count) => {
    expect(dentCountOf(typed)).toBe(count);
  });
});

describe('cavity labour in hours and in labour units', () => {
  it.each<[string, LabourUnit, string]>([
    ['25', 'aw10', '2.5'],
    ['25', 'aw12', '2.08'],
    ['12,5', 'aw10', '0'],
    ['12.5', 'aw10', '1.25'],
    ['1', 'aw12', '0.08'],
    ['0.06', 'aw12', '0.01'],
    ['7', 'hours', '0.7'],
  ])('%s units at %s store %s hours', (units, unit, hours) => {
    expect(cavityHours(units, unit)).toBe(hours);
  });

  it.each<[string, LabourUnit, string]>([
    ['2.08', 'aw12', '25'],
    ['2.5', 'aw10', '25'],
    ['1.25', 'aw10', '12.5'],
    ['0.125', 'aw12', '1.5'],
    ['0', 'aw12', '0'],
  ])('%s hours at %s show as %s units', (hours, unit, units) => {
    expect(cavityUnits(hours, unit)).toBe(units);
  });
});

describe('switching the kind of a paint item', () => {
  const withText = (kind: PaintKind | null, description: string, panel: Panel | null = 'motorhaube'): EstimateItem => ({
    ...paintItem('motorhaube', 'repair'),
    paint_kind: kind,
    description,
    panel,
  });

  it.each<[string, EstimateItem, PaintKind, string]>([
    ['a default text follows to "other"', paintItem('motorhaube', 'repair'), 'other', 'Sonstige Lackierarbeit Motorhaube'],
    ['a default text follows to another kind', paintItem('tuer_vl', 'repair'), 'blend', 'Beilackierung Tür vorne links'],
    ['an own text gives way to a kind with a text', withText('other', 'Spiegel lackieren'), 'spot_repair', 'Spot-Repair Motorhaube'],
    ['an own text stays when switching to "other"', withText('repair', 'Spiegel lackieren'), 'other', 'Spiegel lackieren'],
    ['an item without kind counts as "other"', withText(null, 'Sonstige Lackierarbeit Motorhaube'), 'surface', 'Oberflächenlackierung Motorhaube'],
    ['an item without panel has the kind alone', withText('repair', 'Instandsetzungslackierung', null), 'new_part', 'Lackierung Neuteil'],
  ])('%s', (_name, item, kind, description) => {
    setPaintKind(item, kind);
    expect([item.paint_kind, item.description]).toEqual([kind, description]);
  });

  it('writes German texts whatever the interface language', () => {
    setLocale('hr');
    expect(paintItem('dach', 'blend').description).toBe('Beilackierung Dach');
  });
});

const catalogGroup = (section: 'labour' | 'parts', keys: string[], panel: Panel | null = 'motorhaube'): CatalogGroup => ({
  name: 'Motorhaube',
  section,
  panel,
  items: keys.map((key) => ({ key, code: `C-${key}`, description: `Teil ${key}`, unit_price: 150 })),
});

describe('the catalog picks', () => {
  it('adds one to a listed part, exactly, and appends an unlisted one with the group panel', () => {
    const data = calculation({
      items: [
        { ...paintItem('motorhaube', 'repair'), catalog_ref: 'a' },
        { ...catalogPart('a'), quantity: '2.5' },
        { ...catalogPart('b'), quantity: '9007199254740993' },
      ],
    });
    addCatalogParts(data.items, [catalogGroup('parts', ['a', 'b', 'c', 'd'])], new Set(['a', 'b', 'c']));
    expect(data.items.map((item) => [item.section, item.catalog_ref, item.quantity, item.panel])).toEqual([
      ['paint', 'a', '1', 'motorhaube'],
      ['parts', 'a', '3.5', 'motorhaube'],
      ['parts', 'b', '9007199254740994', 'motorhaube'],
      ['parts', 'c', '1', 'motorhaube'],
    ]);
  });

  it('gives one part of quantity 2 when the same part is picked in two visits', () => {
    const data = calculation();
    const groups = [catalogGroup('parts', ['a'])];
    addCatalogParts(data.items, groups, new Set(['a']));
    addCatalogParts(data.items, groups, new Set(['a']));
    expect(data.items.map((item) => [item.catalog_ref, item.quantity])).toEqual([['a', '2']]);
  });

  it('removes a ticked work again, even after its price and quantity changed', () => {
    const data = calculation();
    const group = catalogGroup('labour', ['w']);
    toggleCatalogWork(data.items, group, group.items[0]!);
    expect(data.items).toMatchObject([{ section: 'labour', code: 'C-w', unit_price: 150, quantity: '1', catalog_ref: 'w' }]);
    Object.assign(data.items[0]!, { unit_price: 9900, quantity: '3' });
    toggleCatalogWork(data.items, group, group.items[0]!);
    expect(data.items).toEqual([]);
  });
});

function catalogPart(key: string): EstimateItem {
  return { ...paintItem('motorhaube', 'repair'), section: 'parts', paint_kind: null, catalog_ref: key, quantity: '1' };
}

describe('decimal arithmetic', () => {
  it.each([
    ['2.50', '1', '3.50'],
    ['0.0001', '1', '1.0001'],
    ['-0.5', '1', '0.5'],
    ['1', '-1', '0'],
  ])('%s + %s = %s', (a, b, sum) => {
    expect(addDecimals(a, b)).toBe(sum);
  });

  it('rounds halves away from zero and refuses what is no decimal', () => {
    expect(scaleDecimal('0.125', 1, 1, 2)).toBe('0.13');
    expect(scaleDecimal('-0.125', 1, 1, 2)).toBe('-0.13');
    expect(scaleDecimal('1,5', 1, 1, 2)).toBeNull();
  });
});

describe('ensureRates', () => {
  const settings = (rates: PdrSettings['rates']) => ({
    value: {
      hourly_rate: 0,
      labour_unit: 'hours' as const,
      aluminium_surcharge_percent: '0',
      adhesive_surcharge_percent: '0',
      consumables_percent: '0',
      rates,
    },
    version: 3,
  });

  it('fills the rates of an old calculation from the settings', async () => {
    const stored = { general_pdr: 1, labour: 2, paint: 3, extra_work: 4, incidentals: 5, rental_car_per_day: 6, paint_material_percent: '7.5' };
    mock.getPdrSettings.mockResolvedValue(settings(stored));
    const data = calculation({ rates: null });
    expect(await ensureRates(data)).toEqual(stored);
    expect(data.rates).toEqual(stored);
  });

  it.each([
    ['settings without rates', () => mock.getPdrSettings.mockResolvedValue(settings(undefined))],
    ['settings that cannot be read', () => mock.getPdrSettings.mockRejectedValue(new Error('down'))],
  ])('gives all-zero rates for %s', async (_name, answer) => {
    answer();
    const data = calculation({ rates: null });
    await ensureRates(data);
    expect(data.rates).toEqual({
      general_pdr: 0,
      labour: 0,
      paint: 0,
      extra_work: 0,
      incidentals: 0,
      rental_car_per_day: 0,
      paint_material_percent: '0',
    });
  });

  it('leaves rates that are there alone and asks nothing', async () => {
    const data = calculation();
    const before = data.rates;
    await ensureRates(data);
    expect(data.rates).toBe(before);
    expect(mock.getPdrSettings).not.toHaveBeenCalled();
  });
});
