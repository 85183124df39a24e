// The arithmetic behind the dashboard's hand-drawn charts. Amounts stay integer cents; only the
// axis labels of the column chart turn them into euros.
import type { LabelCount, LabelNet } from '@/api/types';
import { formatMoney, todayIso } from '@/format';
import { intlLocale, translate } from '@/i18n';

export interface BarItem {
  label: string;
  value: number;
  text: string;
}

export interface SplitPart {
  label: string;
  value: number;
  text: string;
  color: string;
}

export interface StackedRow {
  label: string;
  values: number[];
}

export const BAR_COLOR = '#2563eb';

// The start of the default period: the month lowered by six, the day kept. A day the target
// month lacks carries into the next month, as Date does (31 August gives 3 March, or 2 March in a
// leap year); everything on the local calendar, never UTC.
export function sixMonthsBack(today: Date): string {
  return todayIso(new Date(today.getFullYear(), today.getMonth() - 6, today.getDate()));
}

// Round steps for a value axis from 0 to at least the maximum.
export function niceTicks(maximum: number, count = 4): number[] {
  if (!(maximum > 0)) return [0];
  const raw = maximum / count;
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const step = ([1, 2, 2.5, 5, 10].map((factor) => factor * magnitude).find((candidate) => candidate >= raw)) ?? 10 * magnitude;
  const ticks: number[] = [];
  for (let index = 0; index * step <= maximum + step * 0.001; index++) ticks.push(Math.round(index * step));
  const last = ticks[ticks.length - 1]!;
  if (last < maximum) ticks.push(Math.round(last + step));
  return ticks;
}

// The axis labels are German whatever the interface language: they sit beside German money texts.
const compactEuro = new Intl.NumberFormat('de-DE', {
  style: 'currency',
  currency: 'EUR',
  notation: 'compact',
  // Whole amounts without a trailing ",0"; at most one digit where the unit is large.
  minimumFractionDigits: 0,
  maximumFractionDigits: 1,
});

export function formatCompactEuro(cents: number): string {
  return compactEuro.format(cents / 100);
}

// "2026-03" as the abbreviated month and the year in the interface language.
export function monthLabel(month: string): string {
  const [year, number] = month.split('-');
  const date = new Date(Number(year) || 2000, (Number(number) || 1) - 1, 1);
  return new Intl.DateTimeFormat(intlLocale(), { month: 'short', year: 'numeric' }).format(date);
}

// Of many months only about twelve get a label under their column.
export function labelledMonth(index: number, months: number): boolean {
  return index % Math.max(1, Math.ceil(months / 12)) === 0;
}

// The back end names its two catch-all groups in German; every other label is the user's own text.
const CATCH_ALL: Readonly<Record<string, string>> = {
  Sonstige: 'dashboard.category_other',
  'Ohne Angabe': 'dashboard.category_unspecified',
};

export function categoryLabel(label: string): string {
  return Object.hasOwn(CATCH_ALL, label) ? translate(CATCH_ALL[label]!) : label;
}

const CATEGORY_COLORS = ['#2a78d6', '#eb6834', '#1baf7a', '#eda100', '#e87ba4'];
const REST_COLOR = '#94a3b8';

export function categoryColor(label: string, index: number): string {
  if (Object.hasOwn(CATCH_ALL, label)) return REST_COLOR;
  return CATEGORY_COLORS[index] ?? REST_COLOR;
}

export const netItems = (list: readonly LabelNet[]): BarItem[] =>
  list.map((entry) => ({ label: entry.label, value: entry.net, text: formatMoney(entry.net) }));

export const countItems = (list: readonly LabelCount[]): BarItem[] =>
  list.map((entry) => ({ label: entry.label, value: entry.count, text: String(entry.count) }));

// A bar's width against the largest value of its chart; a bar above 0 never vanishes.
export function barScale(values: readonly number[]): number {
  return Math.max(1, ...values);
}

export function barStyle(value: number, scale: number): { width: string; minWidth?: string } {
  const width = `${Math.max(0, (value / scale) * 100)}%`;
  return value > 0 ? { width, minWidth: '2px' } : { width };
}

// Negative amounts take no room in a share or a stack.
const positive = (value: number) => Math.max(0, value);

export function positiveSum(values: readonly number[]): number {
  return values.reduce((sum, value) => sum + positive(value), 0);
}

export interface Share {
  share: number;
  percent: string;
}

export function shares(values: readonly number[]): Share[] {
  const total = positiveSum(values);
  return values.map((value) => {
    const share = total === 0 ? 0 : positive(value) / total;
    return { share, percent: `${Math.round(share * 100)} %` };
  });
}
