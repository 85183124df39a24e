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
  if (!area.isConnected) return;
  const last = fitted.get(area);
  if (!last || last.text !== area.value || last.width !== area.clientWidth) fit(area);
}

const onInput = (event: Event) => refit(event.currentTarget as HTMLTextAreaElement);

// A change of width is fitted in the next frame, never inside the observer's own call: a height
// set there would be a size change the browser has to deliver again in the same frame, which it
// reports as an error ("ResizeObserver loop completed with undelivered notifications"). The height
// set in the frame reaches the observer too, but leaves the width alone and so fits nothing again.
const waiting = new Set<HTMLTextAreaElement>();
let frame = 0;

function fitWaiting() {
  frame = 0;
  const areas = [...waiting];
  waiting.clear();
  for (const area of areas) refit(area);
}

const resized =
  typeof ResizeObserver === 'undefined'
    ? null
    : new ResizeObserver((entries) => {
        for (const { target } of entries) {
          const area = target as HTMLTextAreaElement;
          if (fitted.get(area)?.width === area.clientWidth) continue;
          waiting.add(area);
        }
        if (waiting.size > 0 && frame === 0) frame = requestAnimationFrame(fitWaiting);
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
    waiting.delete(area);
  },
};
