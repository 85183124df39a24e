import type { Directive } from 'vue';

// A table row that opens a record opens it from the keyboard as from the mouse: Tab reaches it,
// Enter opens it. Only Enter on the row itself: a link or button inside it keeps its own.
type Open = () => unknown;
const opens = new WeakMap<HTMLElement, Open>();

function onClick(event: MouseEvent) {
  opens.get(event.currentTarget as HTMLElement)?.();
}

function onKeydown(event: KeyboardEvent) {
  if (event.key !== 'Enter' || event.target !== event.currentTarget) return;
  event.preventDefault();
  opens.get(event.currentTarget as HTMLElement)?.();
}

export const vOpens: Directive<HTMLElement, Open> = {
  mounted(row, { value }) {
    opens.set(row, value);
    row.tabIndex = 0;
    row.addEventListener('click', onClick);
    row.addEventListener('keydown', onKeydown);
  },
  updated(row, { value }) {
    opens.set(row, value);
  },
  beforeUnmount(row) {
    row.removeEventListener('click', onClick);
    row.removeEventListener('keydown', onKeydown);
  },
};
