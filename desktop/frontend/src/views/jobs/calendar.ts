// The month grid of the workshop calendar and the entries placed on it. Date keys are local
// calendar dates written YYYY-MM-DD, so they compare as text in date order.
import type { JobListItem } from '@/api/types';
import { todayIso } from '@/format';

export const GRID_DAYS = 42;
export const CHIPS_PER_DAY = 3;

export type EntryKind = 'appointment' | 'repair';

export interface CalendarEntry {
  kind: EntryKind;
  job: JobListItem;
  start: string;
  end: string;
  // HH:MM of an appointment; empty for a repair.
  time: string;
}

export const dateKey = (date: Date): string => todayIso(date);

// Local midnight of a date key.
export function fromDateKey(key: string): Date {
  const [year, month, day] = key.split('-').map(Number);
  return new Date(year!, month! - 1, day!);
}

// 42 days from the Monday on or before the first day of the cursor's month. Days are built from
// calendar fields, never by adding hours, so a change of daylight saving time cannot skip one.
export function gridDays(cursor: Date): Date[] {
  const year = cursor.getFullYear();
  const month = cursor.getMonth();
  const weekday = (new Date(year, month, 1).getDay() + 6) % 7;
  return Array.from({ length: GRID_DAYS }, (_, i) => new Date(year, month, 1 - weekday + i));
}

export function gridRange(cursor: Date): { from: string; to: string } {
  const days = gridDays(cursor);
  return { from: dateKey(days[0]!), to: dateKey(days[days.length - 1]!) };
}

const pad = (n: number) => String(n).padStart(2, '0');

function appointmentEntry(job: JobListItem): CalendarEntry | null {
  if (!job.scheduled_start) return null;
  const at = new Date(job.scheduled_start);
  if (Number.isNaN(at.getTime())) return null;
  // Placed by its local date: a morning appointment east of UTC has the previous UTC date.
  const key = dateKey(at);
  return { kind: 'appointment', job, start: key, end: key, time: `${pad(at.getHours())}:${pad(at.getMinutes())}` };
}

function repairEntry(job: JobListItem): CalendarEntry | null {
  const start = job.repair_start ?? job.repair_end;
  const end = job.repair_end ?? job.repair_start;
  if (!start || !end) return null;
  return { kind: 'repair', job, start, end: end < start ? start : end, time: '' };
}

// Every entry of the jobs, sorted by start key and then time, as text.
export function buildEntries(jobs: readonly JobListItem[]): CalendarEntry[] {
  const entries: CalendarEntry[] = [];
  for (const job of jobs) {
    const appointment = appointmentEntry(job);
    if (appointment) entries.push(appointment);
    const repair = repairEntry(job);
    if (repair) entries.push(repair);
  }
  const order = (entry: CalendarEntry) => entry.start + entry.time;
  return entries.sort((a, b) => (order(a) < order(b) ? -1 : order(a) > order(b) ? 1 : 0));
}

// The entries that touch the day: appointments first by time, then repairs in the order given.
export function entriesOfDay(entries: readonly CalendarEntry[], key: string): CalendarEntry[] {
  const touching = entries.filter((entry) => entry.start <= key && entry.end >= key);
  const appointments = touching
    .filter((entry) => entry.kind === 'appointment')
    .sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : 0));
  return [...appointments, ...touching.filter((entry) => entry.kind === 'repair')];
}

function capitalised(text: string, localeTag: string): string {
  return text.charAt(0).toLocaleUpperCase(localeTag) + text.slice(1);
}

export function monthTitle(cursor: Date, localeTag: string): string {
  return capitalised(new Intl.DateTimeFormat(localeTag, { month: 'long', year: 'numeric' }).format(cursor), localeTag);
}

// Short weekday names from Monday to Sunday, without a trailing full stop.
export function weekdayNames(localeTag: string): string[] {
  const format = new Intl.DateTimeFormat(localeTag, { weekday: 'short' });
  // 1 January 2024 was a Monday.
  return Array.from({ length: 7 }, (_, i) =>
    capitalised(format.format(new Date(2024, 0, 1 + i)).replace(/\.$/, ''), localeTag),
  );
}

export function longDay(date: Date, localeTag: string, withYear = false): string {
  return new Intl.DateTimeFormat(localeTag, {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
    ...(withYear ? { year: 'numeric' } : {}),
  }).format(date);
}

export function shortDate(key: string, localeTag: string): string {
  return new Intl.DateTimeFormat(localeTag).format(fromDateKey(key));
}
