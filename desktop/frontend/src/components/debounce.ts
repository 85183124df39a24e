// A call that runs once, a fixed time after the last of a burst of requests (a search field
// calls its list command 200 ms after the last keystroke).
export const SEARCH_DELAY_MS = 200;

export interface Debounced {
  schedule(): void;
  cancel(): void;
}

export function debounce(run: () => void, delayMs: number = SEARCH_DELAY_MS): Debounced {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  return {
    schedule() {
      cancel();
      timer = setTimeout(() => {
        timer = null;
        run();
      }, delayMs);
    },
    cancel,
  };
}
