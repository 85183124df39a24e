// Rules of the invoice views that read dates. Dates are "YYYY-MM-DD" texts, so they compare as
// text in date order; "today" is the computer's local calendar day.
import type { DocumentListItem } from '@/api/types';
import { utcDate } from '@/format';

// The draft and reminder previews are asked this long after the last change.
export const PREVIEW_DELAY_MS = 250;

// Open money on an invoice past its due date. An invoice due today is not overdue yet.
export function isOverdue(document: DocumentListItem, today: string): boolean {
  return (
    document.kind === 'invoice' &&
    document.balance.outstanding > 0 &&
    document.balance.state !== 'cancelled' &&
    document.due_date !== null &&
    document.due_date < today
  );
}

// A reminder may go out from the day after the due date, or at once without one.
export function remindingAllowed(dueDate: string | null, today: string): boolean {
  return dueDate === null || today > dueDate;
}

// The calendar date a number of days after a date. Counted on the calendar in UTC, where no day
// is longer or shorter than another, so neither daylight saving time nor the computer's zone can
// move the result by a day.
export function addDays(date: string, days: number): string {
  const [year, month, day] = date.split('-').map(Number);
  return utcDate(year!, month!, day! + days).toISOString().slice(0, 10);
}

// The years the invoice list offers: this one and the five before it, newest first.
export function yearChoices(thisYear: number): number[] {
  return Array.from({ length: 6 }, (_, back) => thisYear - back);
}
