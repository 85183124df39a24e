import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  buildEntries,
  dateKey,
  entriesOfDay,
  gridDays,
  gridRange,
  monthTitle,
  weekdayNames,
} from '@/views/jobs/calendar';
import { job } from './fixtures';

// The local time zone decides on which day an appointment stands; pin one east of UTC.
const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Berlin';
});
afterAll(() => {
  process.env.TZ = zone;
});

describe('the month grid', () => {
  it.each([
    // June 2026 begins on a Monday, March 2026 on a Sunday, February 2027 on a Monday as well.
    ['a month beginning on a Monday starts on that day', new Date(2026, 5, 17), '2026-06-01', '2026-07-12'],
    ['a month beginning on a Sunday starts six days earlier', new Date(2026, 2, 31), '2026-02-23', '2026-04-05'],
    ['a month beginning mid-week starts on the Monday before', new Date(2026, 0, 1), '2025-12-29', '2026-02-08'],
  ])('%s', (_name, cursor, first, last) => {
    const days = gridDays(cursor).map(dateKey);
    expect(days).toHaveLength(42);
    expect([days[0], days[41]]).toEqual([first, last]);
    expect(gridRange(cursor)).toEqual({ from: first, to: last });
    expect(new Set(days).size).toBe(42);
  });

  it('counts 42 distinct local days across the change to summer time', () => {
    // 29 March 2026 has 23 hours in Berlin.
    const days = gridDays(new Date(2026, 2, 10)).map(dateKey);
    expect(days.slice(33, 36)).toEqual(['2026-03-28', '2026-03-29', '2026-03-30']);
  });

  it('names the weekdays from Monday without a trailing full stop, capitalised', () => {
    expect(weekdayNames('de-DE')).toEqual(['Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa', 'So']);
    expect(weekdayNames('it-IT')[0]).toBe('Lun');
    expect(monthTitle(new Date(2026, 2, 5), 'it-IT')).toBe('Marzo 2026');
    expect(monthTitle(new Date(2026, 2, 5), 'de-DE')).toBe('März 2026');
  });
});

describe('calendar entries', () => {
  it('places an appointment by its local date and time, even when its UTC date is the day before', () => {
    // 00:30 on 1 April in Berlin is 22:30 on 31 March in UTC.
    const [entry] = buildEntries([job({ scheduled_start: '2026-03-31T22:30:00Z' })]);
    expect(entry).toMatchObject({ kind: 'appointment', start: '2026-04-01', end: '2026-04-01', time: '00:30' });
  });

  it.each([
    ['both repair dates', { repair_start: '2026-04-03', repair_end: '2026-04-05' }, ['2026-04-03', '2026-04-05']],
    ['only the repair end', { repair_start: null, repair_end: '2026-04-07' }, ['2026-04-07', '2026-04-07']],
    ['only the repair start', { repair_start: '2026-04-08', repair_end: null }, ['2026-04-08', '2026-04-08']],
    ['an end before the start', { repair_start: '2026-04-10', repair_end: '2026-04-02' }, ['2026-04-10', '2026-04-10']],
  ])('builds a repair from %s', (_name, dates, [start, end]) => {
    expect(buildEntries([job(dates)])).toEqual([
      expect.objectContaining({ kind: 'repair', start, end, time: '' }),
    ]);
  });

  it('builds nothing for a job without appointment and repair dates', () => {
    expect(buildEntries([job(), job({ scheduled_start: 'not a time' })])).toEqual([]);
  });

  it('shows a three-day repair on each of its days and not beside them', () => {
    const entries = buildEntries([job({ repair_start: '2026-04-03', repair_end: '2026-04-05' })]);
    const covered = ['2026-04-02', '2026-04-03', '2026-04-04', '2026-04-05', '2026-04-06'].map(
      (key) => entriesOfDay(entries, key).length,
    );
    expect(covered).toEqual([0, 1, 1, 1, 0]);
  });

  it('sorts by start day and time, and orders a day with appointments by time before repairs', () => {
    const jobs = [
      job({ id: 'long-repair', repair_start: '2026-04-01', repair_end: '2026-04-09' }),
      job({ id: 'late', scheduled_start: '2026-04-03T14:00:00Z' }),
      job({ id: 'both', scheduled_start: '2026-04-03T07:15:00Z', repair_start: '2026-04-03', repair_end: '2026-04-03' }),
      job({ id: 'early-repair', repair_start: '2026-03-30', repair_end: '2026-04-03' }),
    ];
    const entries = buildEntries(jobs);
    expect(entries.map((e) => `${e.job.id}:${e.kind}`)).toEqual([
      'early-repair:repair',
      'long-repair:repair',
      'both:repair',
      'both:appointment',
      'late:appointment',
    ]);
    expect(entriesOfDay(entries, '2026-04-03').map((e) => `${e.job.id}:${e.kind}@${e.time}`)).toEqual([
      'both:appointment@09:15',
      'late:appointment@16:00',
      'early-repair:repair@',
      'long-repair:repair@',
      'both:repair@',
    ]);
  });
});
