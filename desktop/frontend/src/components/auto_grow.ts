import type { Directive } from 'vue';

// A text area as tall as its text, so nothing of a longer text hides behind its first line. It
// follows what is typed, a text set from outside, and a change of its width: a narrower window
// wraps the same text onto more lines.

// What each area was last fitted to: its text and its width.
const fitted = new WeakMap<HTMLTextAreaElement, { text: string; width: number }>();

function fit(area: HTMLTextAreaElement) {
  // The scroll height leaves the borders out; with border-box sizing the height holds them.
  const borders = area.offsetHeight - area.clientHeight;
  area.style.height = 'auto';
  area.style.height = `${area.scrollHeight + borders}px`;
  fitted.set(area, { text: area.value, width: area.clientWidth });
}

// Measuring sets the height to auto for a moment, which may move the page: only when needed.
function refit(area: HTMLTextAreaElement) {
  const last = fitted.get(area);
  if (!last || last.text !== area.value || last.width !== area.clientWidth) fit(area);
}

const onInput = (event: Event) => refit(event.currentTarget as HTMLTextAreaElement);

// The height it sets itself leaves text and width alone, so it does not start a fit again.
const resized =
  typeof ResizeObserver === 'undefined'
    ? null
    : new ResizeObserver((entries) => {
        for (const { target } of entries) refit(target as HTMLTextAreaElement);
      });

export const vAutoGrow: Directive<HTMLTextAreaElement> = {
  mounted(area) {
    area.style.overflowY = 'hidden';
    area.style.resize = 'none';
    area.addEventListener('input', onInput);
    resized?.observe(area);
    fit(area);
  },
  // The text set from outside (a row filled anew) arrives with the owner's update.
  updated: refit,
  beforeUnmount(area) {
    area.removeEventListener('input', onInput);
    resized?.unobserve(area);
  },
};
