import { type ShallowRef, shallowRef } from 'vue';

// Options a browser lays out in one go: it lays out every option a select is given at once
// (about 50 µs each in Chromium, more in WebKit), so thousands of them hold the page, and the
// dialog with it, for half a second or more.
export const OFFER_SLICE = 500;

export interface SlicedOffer<T> {
  // What the picker offers now: the list, or its first slices while the rest follows.
  offered: ShallowRef<readonly T[]>;
  // Offers `items`, one slice at once and the next one each frame; a later offer replaces it.
  // The first slice reaches at least the item `keep` picks, so that what is chosen is offered
  // from the start.
  offer(items: readonly T[], keep?: (item: T) => boolean): void;
  // Offers the last list again from its first slice, as for a picker drawn anew.
  again(keep?: (item: T) => boolean): void;
}

// A long list offered to a native select a slice a frame: the dialog draws and answers the
// keyboard while its picker fills, and the picker holds the whole list a few frames later.
export function useSlicedOffer<T>(): SlicedOffer<T> {
  const offered = shallowRef<readonly T[]>([]);
  let newest = 0;
  let last: readonly T[] = [];
  function offer(items: readonly T[], keep?: (item: T) => boolean) {
    const mine = ++newest;
    last = items;
    const kept = keep ? items.findIndex(keep) : -1;
    let count = Math.max(OFFER_SLICE, kept + 1);
    offered.value = count >= items.length ? items : items.slice(0, count);
    const next = () => {
      if (mine !== newest) return;
      count += OFFER_SLICE;
      offered.value = count >= items.length ? items : items.slice(0, count);
      if (count < items.length) requestAnimationFrame(next);
    };
    if (count < items.length) requestAnimationFrame(next);
  }
  return { offered, offer, again: (keep) => offer(last, keep) };
}
