import { flushPromises, mount } from '@vue/test-utils';
import { describe, expect, it } from 'vitest';
import { defineComponent, h, nextTick, ref } from 'vue';
import WindowedRows from '@/components/WindowedRows.vue';
import { FAR, MOST_ROWS, NEAR, placedRows, rowRange } from '@/components/row_window';

const PITCH = 40;
const view = (top: number, height = 400) => ({ top, bottom: top + height });

describe('rowRange', () => {
  it.each([
    // [case, current range, view top, count, expected]
    ['the first screen draws the view and FAR rows below it', { start: 0, end: 0 }, 0, 10_000, { start: 0, end: 10 + FAR }],
    ['a short list is drawn whole', { start: 0, end: 0 }, 0, 3, { start: 0, end: 3 }],
    ['a small scroll inside the drawn rows keeps them', { start: 0, end: 26 }, 5 * PITCH, 10_000, { start: 0, end: 26 }],
    ['nearing the end of the drawn rows cuts a new range around the view', { start: 100, end: 140 }, 130 * PITCH, 10_000, { start: 130 - FAR, end: 140 + FAR }],
    ['a jump far down cuts a range there', { start: 0, end: 26 }, 5_000 * PITCH, 10_000, { start: 5_000 - FAR, end: 5_010 + FAR }],
    ['the end of the list is the end of the range', { start: 0, end: 26 }, 9_995 * PITCH, 10_000, { start: 9_995 - FAR, end: 10_000 }],
    ['a list that shrank under the drawn rows is cut again', { start: 50, end: 90 }, 60 * PITCH, 40, { start: 40 - FAR, end: 40 }],
    ['a view above the list draws its first rows', { start: 0, end: 0 }, -2_000, 10_000, { start: 0, end: FAR }],
  ])('%s', (_case, current, top, count, expected) => {
    expect(rowRange(current, view(top), PITCH, count)).toEqual(expected);
  });

  it('keeps NEAR rows drawn beyond the view on both sides before it cuts anew', () => {
    const drawn = { start: 100, end: 140 };
    expect(rowRange(drawn, view((100 + NEAR) * PITCH), PITCH, 10_000)).toBe(drawn);
    expect(rowRange(drawn, view((100 + NEAR - 1) * PITCH), PITCH, 10_000)).not.toBe(drawn);
  });

  it('never draws more than MOST_ROWS rows, however tall the view', () => {
    const range = rowRange({ start: 0, end: 0 }, view(0, 1_000 * PITCH), PITCH, 10_000);
    expect(range.end - range.start).toBe(MOST_ROWS);
  });
});

describe('placedRows', () => {
  it.each([
    ['the range alone, with the rows after it as blank', { start: 2, end: 5 }, null, 10, [[2, 2], [3, 0], [4, 0]], 5],
    ['the focused row before the range, apart from it', { start: 6, end: 8 }, 1, 10, [[1, 1], [6, 4], [7, 0]], 2],
    ['the focused row after the range', { start: 0, end: 2 }, 8, 10, [[0, 0], [1, 0], [8, 6]], 1],
    ['the focused row inside the range once only', { start: 0, end: 3 }, 1, 3, [[0, 0], [1, 0], [2, 0]], 0],
    ['a focused row the list no longer has is dropped', { start: 0, end: 2 }, 7, 2, [[0, 0], [1, 0]], 0],
  ])('%s', (_case, range, pinned, count, rows, rowsAfter) => {
    const placed = placedRows(range, pinned, count);
    expect(placed.rows.map(({ index, rowsBefore }) => [index, rowsBefore])).toEqual(rows);
    expect(placed.rowsAfter).toBe(rowsAfter);
  });
});

// A table of numbered rows, each a link as the lists' rows are, in a document that is never laid
// out: the view is taken as the window's height from the top.
function numberTable(count: number) {
  const items = ref(Array.from({ length: count }, (_, index) => ({ id: `r${index}`, label: `Zeile ${index}` })));
  const Table = defineComponent(() => () =>
    h('table', [
      h('thead', [h('tr', [h('th', 'Nummer'), h('th', 'Text')])]),
      h(WindowedRows<{ id: string; label: string }>, { items: items.value, columns: 2 }, {
        default: ({ item }: { item: { id: string; label: string } }) =>
          h('tr', { tabindex: 0 }, [h('td', item.id), h('td', item.label)]),
      }),
    ]),
  );
  return { wrapper: mount(Table, { attachTo: document.body }), items };
}

const drawnIds = (wrapper: ReturnType<typeof mount>) =>
  wrapper.findAll('tbody tr:not([data-gap]) td:first-child').map((cell) => cell.text());

describe('WindowedRows', () => {
  it('puts the first screen of a long list into the page and stands blank space of their height for the rest', async () => {
    const { wrapper } = numberTable(5_000);
    await flushPromises();
    await nextTick();
    const drawn = drawnIds(wrapper);
    expect(drawn[0]).toBe('r0');
    expect(drawn.length).toBeLessThan(100);
    const gaps = wrapper.findAll('tbody tr[data-gap]');
    expect(gaps).toHaveLength(1);
    expect(gaps[0]!.attributes('aria-hidden')).toBe('true');
    expect(gaps[0]!.get('td').attributes('colspan')).toBe('2');
    expect(gaps[0]!.attributes('style')).toBe(`height: ${(5_000 - drawn.length) * 45}px;`);
  });

  it('tells a reader each row\'s place in the whole list', async () => {
    const { wrapper } = numberTable(5_000);
    await flushPromises();
    await nextTick();
    expect(wrapper.get('table').attributes('aria-rowcount')).toBe('5001');
    const rows = wrapper.findAll('tbody tr:not([data-gap])');
    expect(rows.slice(0, 3).map((row) => row.attributes('aria-rowindex'))).toEqual(['2', '3', '4']);
  });

  it('draws a short list whole, without blank space', async () => {
    const { wrapper } = numberTable(3);
    await flushPromises();
    expect(drawnIds(wrapper)).toEqual(['r0', 'r1', 'r2']);
    expect(wrapper.findAll('tbody tr[data-gap]')).toHaveLength(0);
  });

  it('follows a new list: a narrowed one is drawn from its own first row', async () => {
    const { wrapper, items } = numberTable(5_000);
    await flushPromises();
    items.value = items.value.filter((_, index) => index % 1_000 === 7);
    await flushPromises();
    await nextTick();
    expect(drawnIds(wrapper)).toEqual(['r7', 'r1007', 'r2007', 'r3007', 'r4007']);
    expect(wrapper.get('table').attributes('aria-rowcount')).toBe('6');
  });
});
