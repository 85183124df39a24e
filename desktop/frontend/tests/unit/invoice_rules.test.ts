import { afterEach, describe, expect, it } from 'vitest';
import type { DocumentListItem } from '@/api/types';
import { splitAddresses } from '@/views/email/addresses';
import { type DraftFields, draftDataText, parsePaymentTerms, readDraft, type RowContent, unitColumnWidth } from '@/views/invoices/draft_form';
import { addDays, isOverdue, remindingAllowed } from '@/views/invoices/invoice_rules';
import { balance, draft, listedDocument } from './invoice_fixtures';

const row = (overrides: Partial<RowContent> = {}): RowContent => ({
  description: 'Delle',
  quantity: '1',
  unit: 'Stk',
  price: '100,00',
  discount: '0',
  tax_code: 'DE19',
  ...overrides,
});
const fields = (overrides: Partial<DraftFields> = {}): DraftFields => ({
  service_date: '2026-03-20',
  customer_note: '',
  payment_terms: '',
  ...overrides,
});
const readRow = (overrides: Partial<RowContent>) => readDraft(draft(), fields(), [row(overrides)]);

describe('reading a draft line as typed', () => {
  it.each<[string, Partial<RowContent>, string, unknown]>([
    ['a quantity of four places', { quantity: '1,1234' }, 'quantity', '1.1234'],
    ['a quantity with a point', { quantity: '2.5' }, 'quantity', '2.5'],
    ['a discount of one place', { discount: '10,5' }, 'discount_percent', '10.5'],
    ['an empty discount', { discount: '' }, 'discount_percent', '0'],
    ['a blank discount', { discount: '  ' }, 'discount_percent', '0'],
    ['a grouped price', { price: '1.234,56' }, 'unit_price', 123456],
    ['a price with a euro sign', { price: '12,5 €' }, 'unit_price', 1250],
    ['a negative price', { price: '-5,00' }, 'unit_price', -500],
    ['a unit of blanks', { unit: '   ' }, 'unit', null],
    ['a unit with blanks around', { unit: ' Std. ' }, 'unit', 'Std.'],
    ['a description as typed', { description: ' Delle\nTür ' }, 'description', ' Delle\nTür '],
  ])('sends %s as the back end reads it', (_name, typed, key, sent) => {
    const { data, invalid } = readRow(typed);
    expect(invalid).toEqual(new Set());
    expect(data.lines[0]![key as keyof (typeof data.lines)[0]]).toEqual(sent);
  });

  it.each<[string, Partial<RowContent>, string]>([
    ['a quantity of five places', { quantity: '1,12345' }, '0.quantity'],
    ['an empty quantity', { quantity: '' }, '0.quantity'],
    ['a discount of three places', { discount: '10,555' }, '0.discount'],
    ['a price of three decimals', { price: '12,345' }, '0.price'],
    ['an empty price', { price: '' }, '0.price'],
    ['a price in words', { price: 'zwölf' }, '0.price'],
  ])('marks %s invalid', (_name, typed, path) => {
    expect([...readRow(typed).invalid]).toEqual([path]);
  });

  it('names each invalid field by its row index', () => {
    const { invalid } = readDraft(draft(), fields(), [row(), row({ quantity: 'x', price: '1,234' }), row({ discount: '5,001' })]);
    expect([...invalid].sort()).toEqual(['1.price', '1.quantity', '2.discount']);
  });

  it.each<[string, number | null | undefined]>([
    ['14', 14],
    [' 30 ', 30],
    ['0', 0],
    ['', null],
    ['   ', null],
    ['-1', undefined],
    ['1.5', undefined],
    ['1,5', undefined],
    ['1e1', undefined],
    ['vierzehn', undefined],
  ])('reads payment terms %j as %j', (text, days) => {
    expect(parsePaymentTerms(text)).toBe(days);
    const { data, invalid } = readDraft(draft(), fields({ payment_terms: text }), []);
    expect(invalid.has('payment_terms')).toBe(days === undefined);
    expect(data.payment_terms_days).toBe(days ?? null);
  });

  it('sends an empty service date as none and the note trimmed, with the keys in the order of the record', () => {
    const { data } = readDraft(
      draft({ customer_id: 'c7', job_id: 'j7' }),
      fields({ service_date: '', customer_note: '  Danke!  ' }),
      [row()],
    );
    expect(Object.keys(data)).toEqual(['customer_id', 'job_id', 'service_date', 'lines', 'customer_notes', 'payment_terms_days']);
    expect(Object.keys(data.lines[0]!)).toEqual(['description', 'quantity', 'unit', 'unit_price', 'discount_percent', 'tax_code']);
    expect(data).toMatchObject({ customer_id: 'c7', job_id: 'j7', service_date: null, customer_notes: 'Danke!' });
  });

  it('writes the same text for a loaded draft whatever order its keys came in', () => {
    const loaded = draft({ lines: [{ tax_code: 'DE7', unit_price: 5, discount_percent: '0', unit: null, quantity: '2', description: 'x' }] });
    expect(draftDataText(loaded)).toBe(
      '{"customer_id":"c1","job_id":null,"service_date":"2026-03-20","lines":[{"description":"x","quantity":"2",' +
        '"unit":null,"unit_price":5,"discount_percent":"0","tax_code":"DE7"}],"customer_notes":null,"payment_terms_days":null}',
    );
  });
});

describe('the unit column of the draft lines', () => {
  // Ten pixels a character stands in for the page's type.
  const measure = (text: string) => text.length * 10;
  it.each<[string, string[], number]>([
    ['short units keep the column at 5 rem', ['Stk', 'km', ''], 80],
    ['the longest unit sets it, with the input\'s padding and border', ['Stk', 'Pauschal', 'Std'], 108],
    ['no unit at all', [], 80],
  ])('%s', (_case, units, width) => {
    expect(unitColumnWidth(units, measure)).toBe(width);
  });

  it('rounds up, so the last glyph is never cut', () => {
    expect(unitColumnWidth(['Pauschal'], () => 62.2)).toBe(91);
  });
});

describe('the overdue rule', () => {
  const TODAY = '2026-03-20';
  it.each<[string, Partial<DocumentListItem>, boolean]>([
    ['an open invoice due yesterday', { due_date: '2026-03-19' }, true],
    ['a partly paid invoice due last month', { due_date: '2026-02-28', balance: balance({ state: 'partially_paid', outstanding: 100 }) }, true],
    ['an invoice due today', { due_date: TODAY }, false],
    ['an invoice due tomorrow', { due_date: '2026-03-21' }, false],
    ['an invoice without a due date', { due_date: null }, false],
    ['a fully paid invoice', { due_date: '2026-03-01', balance: balance({ state: 'paid', paid: 14280, outstanding: 0 }) }, false],
    ['an overpaid invoice', { due_date: '2026-03-01', balance: balance({ state: 'overpaid', outstanding: -100 }) }, false],
    ['a cancelled invoice', { due_date: '2026-03-01', balance: balance({ state: 'cancelled', outstanding: 14280 }) }, false],
    ['a cancellation', { kind: 'cancellation', due_date: '2026-03-01' }, false],
  ])('%s is overdue: %s', (_name, overrides, expected) => {
    expect(isOverdue(listedDocument(overrides), TODAY)).toBe(expected);
  });

  it.each<[string | null, string, boolean]>([
    ['2026-03-15', '2026-03-15', false],
    ['2026-03-15', '2026-03-16', true],
    ['2026-03-15', '2026-03-14', false],
    [null, '2026-03-14', true],
  ])('with the due date %s a reminder on %s is allowed: %s', (dueDate, today, allowed) => {
    expect(remindingAllowed(dueDate, today)).toBe(allowed);
  });
});

describe('the reminder deadline', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });

  // Kiritimati is UTC+14: noon there is the day before in UTC, which moved a deadline written from
  // local noon a day early.
  it.each(['Europe/Berlin', 'Pacific/Auckland', 'Pacific/Kiritimati', 'America/Los_Angeles', 'UTC'])(
    'is the calendar date plus the days in %s',
    (timeZone) => {
      process.env.TZ = timeZone;
      expect(addDays('2026-03-30', 14)).toBe('2026-04-13');
      expect(addDays('2026-10-20', 14)).toBe('2026-11-03');
      expect(addDays('2026-12-25', 7)).toBe('2027-01-01');
      expect(addDays('2028-02-22', 7)).toBe('2028-02-29');
      expect(addDays('2026-03-30', 0)).toBe('2026-03-30');
    },
  );
});

describe('splitting an address list', () => {
  it.each<[string, string[]]>([
    ['a@b.de', ['a@b.de']],
    ['a@b.de, c@d.de', ['a@b.de', 'c@d.de']],
    ['a@b.de; c@d.de,  e@f.de', ['a@b.de', 'c@d.de', 'e@f.de']],
    [' a@b.de\tc@d.de\n', ['a@b.de', 'c@d.de']],
    ['a@b.de;;,,c@d.de', ['a@b.de', 'c@d.de']],
    [' , ;  ,', []],
    ['', []],
  ])('splits %j into %j', (text, addresses) => {
    expect(splitAddresses(text)).toEqual(addresses);
  });
});
