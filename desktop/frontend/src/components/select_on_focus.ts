import type { Directive } from 'vue';

// An amount field is typed over, not into: "95" typed into "0,00" must read 95, never 950,00.
// So its whole text is selected when it gets focus, by Tab or by click. The mouseup that ends the
// focusing click would drop that selection for a caret, so that one mouseup is cancelled; every
// later click inside the focused field places the caret as usual.
const focusingClick = new WeakSet<HTMLInputElement>();

function onMouseDown(event: MouseEvent) {
  const input = event.currentTarget as HTMLInputElement;
  if (document.activeElement !== input) focusingClick.add(input);
}

function onFocus(event: FocusEvent) {
  (event.currentTarget as HTMLInputElement).select();
}

function onMouseUp(event: MouseEvent) {
  const input = event.currentTarget as HTMLInputElement;
  if (!focusingClick.delete(input)) return;
  event.preventDefault();
  // Where the browser placed the caret on mousedown regardless, the selection is taken again.
  input.select();
}

export const vSelectOnFocus: Directive<HTMLInputElement> = {
  mounted(input) {
    input.addEventListener('mousedown', onMouseDown);
    input.addEventListener('focus', onFocus);
    input.addEventListener('mouseup', onMouseUp);
  },
  beforeUnmount(input) {
    input.removeEventListener('mousedown', onMouseDown);
    input.removeEventListener('focus', onFocus);
    input.removeEventListener('mouseup', onMouseUp);
  },
};
