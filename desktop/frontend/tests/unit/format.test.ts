import { afterEach, describe, expect, it } from 'vitest';
import {
  centsToInput,
  decimalToDisplay,
  emptyToNull,
  formatDate,
  formatDateTime,
  formatMoney,
  parseDecimal,
  parseMoney,
  todayIso,
} from '@/format';
import { setLocale } from '@/i18n';

afterEach(() => setLocale('de'));

describe('formatMoney', () => {
  it.each([
    [null, ''],
    [undefined, ''],
    [0, '0,00 €'],
    [5, '0,05 €'],
    [-5, '\u22120,05 €'],
    [123456, '1.234,56 €'],
    [-100000, '\u22121.000,00 €'],
    [100, '1,00 €'],
    [123456789012, '1.234.567.890,12 €'],
  ])('%s gives %s', (cents, text) => {
    expect(formatMoney(cents)).toBe(text);
  });

  it('writes the German form in every language', () => {
    setLocale('en');
    expect(formatMoney(123456)).toBe('1.234,56 €');
  });
});

describe('centsToInput', () => {
  it.each([
    [-123456, '-1234,56'],
    [5, '0,05'],
    [0, '0,00'],
    [123456789, '1234567,89'],
  ])('%s gives %s', (cents, text) => {
    expect(centsToInput(cents)).toBe(text);
  });
});

describe('parseMoney', () => {
  it.each([
    ['1.234,56', 123456],
    ['1.234', 123400],
    ['12.345', 1234500],
    ['1.23', 123],
    ['12.5', 1250],
    ['12.50', 1250],
    ['1,5', 150],
    ['1234,5', 123450],
    ['-12,5 €', -1250],
    ['\u22125', -500],
    ['5 €', 500],
    ['1 234,56', 123456],
    ['1.234.567,8', 123456780],
    ['0', 0],
    ['-0', 0],
    ['90071992547409,91', 9007199254740991],
    ['90071992547409,92', null],
    ['1.2345', null],
    ['1,234', null],
    [',5', null],
    ['5,', null],
    ['', null],
    [' € ', null],
    ['-', null],
    ['--5', null],
    ['12a', null],
    ['1.23.456', null],
  ])('%j gives %s', (text, cents) => {
    expect(parseMoney(text)).toBe(cents);
  });
});

describe('parseDecimal', () => {
  it.each([
    ['007,50', 4, '7.50'],
    ['-0,5', 4, '-0.5'],
    ['1,5', 4, '1.5'],
    [' 12 ', 4, '12'],
    ['000', 4, '0'],
    ['1,23456', 4, null],
    ['1.23456', 5, '1.23456'],
    ['1,234', 2, null],
    ['1.', 4, null],
    ['.5', 4, null],
    ['1,2,3', 4, null],
    ['', 4, null],
    ['abc', 4, null],
    ['+1', 4, null],
  ])('%j with %i places gives %s', (text, places, result) => {
    expect(parseDecimal(text, places)).toBe(result);
  });

  it('allows four places by default', () => {
    expect(parseDecimal('1,2345')).toBe('1.2345');
    expect(parseDecimal('1,23456')).toBeNull();
  });

  it('shows a decimal with a comma in every language', () => {
    setLocale('en');
    expect(decimalToDisplay('1.5')).toBe('1,5');
  });
});

describe('formatDate', () => {
  it.each([
    [null, ''],
    ['', ''],
    ['2026-03-05', '05.03.2026'],
    ['2026-12-14T23:30:00.000Z', '14.12.2026'],
    ['2026-03', '2026-03'],
    ['20260305', '20260305'],
  ])('%j gives %j in German', (text, shown) => {
    expect(formatDate(text)).toBe(shown);
  });

  it.each([
    ['en', '05/03/2026'],
    ['it', '05/03/2026'],
  ] as const)('formats the calendar date in %s without shifting the day', (code, shown) => {
    setLocale(code);
    expect(formatDate('2026-03-05')).toBe(shown);
  });

  it('keeps the day of a date near midnight in Croatian', () => {
    setLocale('hr');
    expect(formatDate('2026-01-01')).toMatch(/^01\. ?01\. ?2026\.?$/);
  });
});

describe('formatDateTime', () => {
  it('is empty for none', () => {
    expect(formatDateTime(null)).toBe('');
    expect(formatDateTime('')).toBe('');
  });

  it('shows the moment with medium date and short time', () => {
    const text = '2026-12-14T17:30:00.000Z';
    const local = new Date(text);
    const expected = new Intl.DateTimeFormat('de-DE', { dateStyle: 'medium', timeStyle: 'short' }).format(local);
    expect(formatDateTime(text)).toBe(expected);
    expect(formatDateTime(text)).toMatch(/^14\.12\.2026, \d\d:30$/);
  });
});

describe('todayIso and emptyToNull', () => {
  it('takes the local calendar day', () => {
    expect(todayIso(new Date(2026, 0, 31, 23, 59))).toBe('2026-01-31');
    expect(todayIso(new Date(2026, 8, 5, 0, 1))).toBe('2026-09-05');
  });

  it.each([
    [null, null],
    [undefined, null],
    ['', null],
    ['   ', null],
    ['  Müller  ', 'Müller'],
  ])('%j gives %j', (text, result) => {
    expect(emptyToNull(text)).toBe(result);
  });
});
