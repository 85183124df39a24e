// Between RFC 3339 timestamps and the value form of a native date-and-time input, which holds a
// local date and time without zone.
const pad = (n: number) => String(n).padStart(2, '0');

export function toDateTimeLocal(timestamp: string | null | undefined): string {
  if (!timestamp) return '';
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return '';
  return (
    `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}` +
    `T${pad(date.getHours())}:${pad(date.getMinutes())}`
  );
}

const LOCAL = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?$/;

export function fromDateTimeLocal(text: string | null | undefined): string | null {
  if (!text) return null;
  const match = LOCAL.exec(text);
  if (!match) return null;
  const [year, month, day, hours, minutes, seconds] = match.slice(1, 7).map((part) => Number(part ?? 0));
  const millis = Number((match[7] ?? '').padEnd(3, '0'));
  // Fields out of range (30 February, 25 o'clock) make the text unreadable, not the next day. A
  // time in the hour skipped by daylight saving is taken as the engine shifts it.
  const daysInMonth = new Date(year!, month!, 0).getDate();
  if (month! < 1 || month! > 12 || day! < 1 || day! > daysInMonth || hours! > 23 || minutes! > 59 || seconds! > 59) {
    return null;
  }
  const date = new Date(year!, month! - 1, day!, hours!, minutes!, seconds!, millis);
  if (Number.isNaN(date.getTime())) return null;
  return date.toISOString();
}
