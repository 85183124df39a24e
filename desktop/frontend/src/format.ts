// Money, decimal numbers and dates, to text and back. Money is integer cents and is written in the
// German form in every interface language; decimals travel as strings with a point.
import { intlLocale, locale } from '@/i18n';

const MINUS = '\u2212';
const MAX_SAFE = BigInt(Number.MAX_SAFE_INTEGER);

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}

function splitCents(cents: number): { negative: boolean; euros: string; rest: string } {
  const abs = Math.abs(cents);
  return {
    negative: cents < 0,
    euros: String(Math.trunc(abs / 100)),
    rest: String(abs % 100).padStart(2, '0'),
  };
}

export function formatMoney(cents: number | null | undefined): string {
  if (cents === null || cents === undefined) return '';
  const { negative, euros, rest } = splitCents(cents);
  return `${negative ? MINUS : ''}${groupThousands(euros)},${rest} €`;
}

// The value form of a money field: ASCII minus, no grouping, decimal comma.
export function centsToInput(cents: number): string {
  const { negative, euros, rest } = splitCents(cents);
  return `${negative ? '-' : ''}${euros},${rest}`;
}

const GROUPED = /^(\d{1,3}(?:\.\d{3})+)(?:,(\d{1,2}))?$/;
const PLAIN = /^(\d+)(?:,(\d{1,2}))?$/;
const DECIMAL_POINT = /^(\d+)\.(\d{1,2})$/;

export function parseMoney(text: string): number | null {
  let s = text.replace(/\s/g, '').replace(/€/g, '');
  if (s === '') return null;
  let negative = false;
  if (s.startsWith('-') || s.startsWith(MINUS)) {
    negative = true;
    s = s.slice(1);
  }
  const match = GROUPED.exec(s) ?? PLAIN.exec(s) ?? DECIMAL_POINT.exec(s);
  if (!match) return null;
  const euros = match[1]!.replace(/\./g, '');
  const decimals = (match[2] ?? '').padEnd(2, '0');
  const total = BigInt(euros) * 100n + BigInt(decimals);
  if (total > MAX_SAFE) return null;
  const cents = Number(total);
  return negative && cents !== 0 ? -cents : cents;
}

const DECIMAL = /^(-?)(\d+)(?:\.(\d+))?$/;

// A decimal string with a point and at most `places` decimals, or null: 007,50 gives 7.50.
export function parseDecimal(text: string, places = 4): string | null {
  const match = DECIMAL.exec(text.trim().replace(',', '.'));
  if (!match) return null;
  const [, sign, whole, decimals] = match;
  if (decimals !== undefined && decimals.length > places) return null;
  const integer = whole!.replace(/^0+(?=\d)/, '');
  return `${sign}${integer}${decimals !== undefined ? `.${decimals}` : ''}`;
}

export function decimalToDisplay(decimal: string): string {
  return decimal.replace('.', ',');
}

// Midnight UTC of a calendar date; a day beyond the month's end carries into the next month.
export function utcDate(year: number, month: number, day: number): Date {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return date;
}

// One formatter per language and form: making one costs far more than using it, and a list
// formats a date in every row it draws.
const formatters = new Map<string, Intl.DateTimeFormat>();
function dateFormat(form: 'date' | 'dateTime'): Intl.DateTimeFormat {
  const tag = intlLocale();
  const key = `${form} ${tag}`;
  let format = formatters.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(
      tag,
      form === 'date' ? { day: '2-digit', month: '2-digit', year: 'numeric', timeZone: 'UTC' } : { dateStyle: 'medium', timeStyle: 'short' },
    );
    formatters.set(key, format);
  }
  return format;
}

export function formatDate(text: string | null | undefined): string {
  if (!text) return '';
  const [year, month, day] = text.slice(0, 10).split('-');
  if (!year || !month || !day) return text;
  if (locale.value === 'de') return `${day}.${month}.${year}`;
  // The calendar date is taken in UTC so that it never shifts by a day.
  const date = utcDate(Number(year), Number(month), Number(day));
  if (Number.isNaN(date.getTime())) return text;
  return dateFormat('date').format(date);
}

export function formatDateTime(text: string | null | undefined): string {
  if (!text) return '';
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return text;
  return dateFormat('dateTime').format(date);
}

// The computer's calendar day, not UTC.
export function todayIso(date: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function emptyToNull(text: string | null | undefined): string | null {
  if (text === null || text === undefined) return null;
  const trimmed = text.trim();
  return trimmed === '' ? null : trimmed;
}
