import { computed, onBeforeUnmount, onMounted, type Ref, ref, shallowReactive } from 'vue';

// Bars that stay at the bottom of the scrolling content with buttons on them (the case view's
// totals bar). Whatever comes up from the bottom keeps clear of them: the toasts stand above
// them, and an element scrolled into view stops above them instead of behind them.
export const bottomBars = shallowReactive(new Set<HTMLElement>());
const bottomBarHeight = ref(0);
// The main area's scroll padding at its bottom: the tallest bar and 1 rem above it.
export const bottomClearance = computed(() => (bottomBarHeight.value > 0 ? bottomBarHeight.value + 16 : 0));
// Counts every change of a bar's size, for those that place themselves around the bars.
export const bottomBarLayout = ref(0);

function measure() {
  bottomBarHeight.value = Math.max(0, ...[...bottomBars].map((bar) => bar.offsetHeight));
  bottomBarLayout.value += 1;
}

export function useBottomBar(element: Ref<HTMLElement | null>): void {
  let observer: ResizeObserver | null = null;
  let bar: HTMLElement | null = null;
  onMounted(() => {
    bar = element.value;
    if (!bar) return;
    bottomBars.add(bar);
    if (typeof ResizeObserver !== 'undefined') {
      observer = new ResizeObserver(measure);
      observer.observe(bar);
    }
    measure();
  });
  onBeforeUnmount(() => {
    observer?.disconnect();
    if (bar) bottomBars.delete(bar);
    measure();
  });
}

export interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

const overlaps = (a: Box, b: Box) => a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;

// How far a stack standing at `stack` must rise so that it covers none of `bars`, keeping `gap`
// above the one it clears. Clearing one bar may put the stack over another above it, so it rises
// until none is covered.
export function liftAbove(stack: Box, bars: readonly Box[], gap: number): number {
  let lift = 0;
  for (let round = 0; round <= bars.length; round += 1) {
    const at = { ...stack, top: stack.top - lift, bottom: stack.bottom - lift };
    const covered = bars.filter((bar) => bar.bottom > bar.top && overlaps(at, bar));
    if (covered.length === 0) break;
    lift = stack.bottom - Math.min(...covered.map((bar) => bar.top)) + gap;
  }
  return lift;
}
