// Which rows of a long list are in the page: those in and near the view, as one range of indices,
// plus the row that holds the focus wherever it is (see WindowedRows.vue). Every row of such a
// list has the same height, so a row's place is its index times that height and the list's
// height is known without drawing it.
//
// What must stay true:
//   1. The range covers every row in the view, and NEAR rows beyond it on each side where the
//      list has them.
//   2. A range is cut afresh only when the view comes nearer than NEAR rows to one of its ends:
//      then it reaches FAR rows beyond the view, so scrolling redraws a handful of rows every FAR
//      rows rather than on every frame.
//   3. No range holds more than MOST_ROWS rows, however tall the view.

export const NEAR = 4;
export const FAR = 16;
export const MOST_ROWS = 400;

export interface RowRange {
  start: number;
  // One past the last row.
  end: number;
}

// Where the view stands, in pixels from the top of the list's first row.
export interface View {
  top: number;
  bottom: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

export function rowRange(current: RowRange, view: View, pitch: number, count: number): RowRange {
  const first = clamp(Math.floor(view.top / pitch), 0, count);
  const last = clamp(Math.ceil(view.bottom / pitch), first, count);
  const wantedStart = Math.max(0, first - NEAR);
  const wantedEnd = Math.min(count, last + NEAR);
  if (current.start <= wantedStart && current.end >= wantedEnd && current.end <= count) return current;
  const start = Math.max(0, first - FAR);
  return { start, end: Math.min(count, last + FAR, start + MOST_ROWS) };
}

// One rendered row: its index in the list and the blank space before it, in rows, that stands
// for the rows not drawn between it and the rendered row before.
export interface Placed {
  index: number;
  rowsBefore: number;
}

// The rows to draw in list order: the range, and the pinned row (the one with the focus) when it
// lies outside it.
export function placedRows(range: RowRange, pinned: number | null, count: number): { rows: Placed[]; rowsAfter: number } {
  const indices: number[] = [];
  const end = Math.min(range.end, count);
  const outside = pinned !== null && pinned < count && (pinned < range.start || pinned >= end);
  if (outside && pinned < range.start) indices.push(pinned);
  for (let index = range.start; index < end; index += 1) indices.push(index);
  if (outside && pinned >= end) indices.push(pinned);
  let next = 0;
  const rows = indices.map((index) => {
    const placed = { index, rowsBefore: index - next };
    next = index + 1;
    return placed;
  });
  return { rows, rowsAfter: count - next };
}
