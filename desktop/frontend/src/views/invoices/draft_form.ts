// The draft editor's inputs and the draft data they stand for. Rows hold the texts as typed; the
// data is recomputed from them on every change, with the field paths that cannot be read, so
// nothing invalid is ever sent.
import type { DraftLine, InvoiceDraftData, InvoicingConfig, LineTemplate } from '@/api/types';
import { centsToInput, decimalToDisplay, emptyToNull, parseDecimal, parseMoney } from '@/format';

export interface DraftRow {
  // Unique within the view, counting up from 1: the row's identity while rows come and go.
  key: number;
  description: string;
  quantity: string;
  unit: string;
  price: string;
  discount: string;
  tax_code: string;
}

export interface DraftFields {
  service_date: string;
  customer_note: string;
  payment_terms: string;
}

export const QUANTITY_PLACES = 4;
export const DISCOUNT_PLACES = 2;

export type RowContent = Omit<DraftRow, 'key'>;

// The unit column holds its longest unit uncut ("Pauschal", never "Pauscl"): the text with the
// input's padding and border and room for the caret; never narrower than the 5 rem it has for
// short units.
const UNIT_COLUMN_MIN_PX = 80;
const UNIT_FRAME_PX = 2 * 12 + 2 + 2;
export function unitColumnWidth(units: readonly string[], measure: (text: string) => number): number {
  return Math.ceil(Math.max(UNIT_COLUMN_MIN_PX, ...units.map((unit) => measure(unit) + UNIT_FRAME_PX)));
}

export function rowFromLine(line: DraftLine): RowContent {
  return {
    description: line.description,
    quantity: decimalToDisplay(line.quantity),
    unit: line.unit ?? '',
    price: centsToInput(line.unit_price),
    discount: decimalToDisplay(line.discount_percent),
    tax_code: line.tax_code,
  };
}

const firstTaxCode = (config: InvoicingConfig) => config.tax_codes[0]?.code ?? '';

export function emptyRow(config: InvoicingConfig): RowContent {
  return { description: '', quantity: '1', unit: 'Stk', price: '', discount: '0', tax_code: firstTaxCode(config) };
}

// A template's tax code only when the configuration still knows it.
export function rowFromTemplate(template: LineTemplate, config: InvoicingConfig): RowContent {
  const known = config.tax_codes.some((code) => code.code === template.tax_code);
  return {
    description: template.description,
    quantity: '1',
    unit: template.unit ?? '',
    price: centsToInput(template.unit_price),
    discount: '0',
    tax_code: known && template.tax_code ? template.tax_code : firstTaxCode(config),
  };
}

// Payment terms as typed: blank is none, otherwise whole days of 0 or more; undefined when the
// text is neither.
export function parsePaymentTerms(text: string): number | null | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  if (!/^\d+$/.test(trimmed)) return undefined;
  const days = Number(trimmed);
  return Number.isSafeInteger(days) ? days : undefined;
}

export interface DraftReading {
  data: InvoiceDraftData;
  // Field paths whose text cannot be read: "<row index>.quantity", ".price", ".discount", and
  // "payment_terms".
  invalid: Set<string>;
}

// The keys in the order of InvoiceDraftData, so that equal drafts give equal texts.
function orderedData(data: InvoiceDraftData): InvoiceDraftData {
  return {
    customer_id: data.customer_id,
    job_id: data.job_id,
    service_date: data.service_date,
    lines: data.lines.map((line) => ({
      description: line.description,
      quantity: line.quantity,
      unit: line.unit,
      unit_price: line.unit_price,
      discount_percent: line.discount_percent,
      tax_code: line.tax_code,
    })),
    customer_notes: data.customer_notes,
    payment_terms_days: data.payment_terms_days,
  };
}

// The JSON text the editor compares to tell whether the form is dirty.
export function draftDataText(data: InvoiceDraftData): string {
  return JSON.stringify(orderedData(data));
}

export function readDraft(
  draft: Pick<InvoiceDraftData, 'customer_id' | 'job_id'>,
  fields: DraftFields,
  rows: readonly RowContent[],
): DraftReading {
  const invalid = new Set<string>();
  const lines = rows.map((row, index): DraftLine => {
    const quantity = parseDecimal(row.quantity, QUANTITY_PLACES);
    const price = parseMoney(row.price);
    const discount = parseDecimal(row.discount.trim() === '' ? '0' : row.discount, DISCOUNT_PLACES);
    if (quantity === null) invalid.add(`${index}.quantity`);
    if (price === null) invalid.add(`${index}.price`);
    if (discount === null) invalid.add(`${index}.discount`);
    return {
      description: row.description,
      quantity: quantity ?? '0',
      unit: emptyToNull(row.unit),
      unit_price: price ?? 0,
      discount_percent: discount ?? '0',
      tax_code: row.tax_code,
    };
  });
  const terms = parsePaymentTerms(fields.payment_terms);
  if (terms === undefined) invalid.add('payment_terms');
  const data = orderedData({
    customer_id: draft.customer_id,
    job_id: draft.job_id,
    service_date: fields.service_date === '' ? null : fields.service_date,
    lines,
    customer_notes: emptyToNull(fields.customer_note),
    payment_terms_days: terms ?? null,
  });
  return { data, invalid };
}
