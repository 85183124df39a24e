import type { Directive } from 'vue';

// An amount field is typed over, not into: "95" typed into "240,00" must read 95, never 95240.
// So its whole text is selected when it gets focus, and the first click into it selects it again,
// however the field got focus (by that click, or by Tab before it): the mouseup that ends that
// click would drop the selection for a caret, so it is cancelled. Once the user has clicked or
// typed in the field, a click is the browser's own again and places the caret, until the field
// loses focus.
const placesCaret = new WeakSet<HTMLInputElement>();
const selectingClick = new WeakSet<HTMLInputElement>();

function onFocus(event: FocusEvent) {
  const input = event.currentTarget as HTMLInputElement;
  placesCaret.delete(input);
  input.select();
}

function onMouseDown(event: MouseEvent) {
  const input = event.currentTarget as HTMLInputElement;
  if (event.button !== 0) return;
  if (document.activeElement !== input || !placesCaret.has(input)) selectingClick.add(input);
}

function onMouseUp(event: MouseEvent) {
  const input = event.currentTarget as HTMLInputElement;
  if (!selectingClick.delete(input)) return;
  placesCaret.add(input);
  event.preventDefault();
  // Where the browser placed the caret on mousedown regardless, the selection is taken again.
  input.select();
}

function onInput(event: Event) {
  placesCaret.add(event.currentTarget as HTMLInputElement);
}

const listeners = [
  ['focus', onFocus],
  ['mousedown', onMouseDown],
  ['mouseup', onMouseUp],
  ['input', onInput],
] as const;

export const vSelectOnFocus: Directive<HTMLInputElement> = {
  mounted(input) {
    for (const [type, listener] of listeners) input.addEventListener(type, listener as EventListener);
  },
  beforeUnmount(input) {
    for (const [type, listener] of listeners) input.removeEventListener(type, listener as EventListener);
  },
};
