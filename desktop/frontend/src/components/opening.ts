import { watch } from 'vue';
import { newOpId } from '@/api/client';

// What holds a dialog open: its `open` flag, or what it is open for (null while closed).
type Closed = false | null | undefined;

export interface Opening {
  // The operation id of the current opening. Every submit of one opening sends it, so a retry
  // after a failed send is the same operation to the back end; the next opening draws another.
  opId(): string;
}

// The openings of a dialog. Each opening starts afresh: `start` puts the fields back and asks for
// what the dialog shows. Every change of `source` that leaves the dialog open is a new opening (a
// dialog open for one document and then for another), and `close`, when given, runs each time it
// closes. What `start` returns goes to Vue, so a failure it does not catch reaches the page's
// error reporting.
export function useOpening<T>(
  source: () => T,
  start: (held: Exclude<T, Closed>) => unknown,
  close?: () => void,
): Opening {
  let opId = newOpId();
  watch(
    source,
    (held) => {
      if (held === false || held === null || held === undefined) {
        close?.();
        return;
      }
      opId = newOpId();
      return start(held as Exclude<T, Closed>);
    },
    { immediate: true },
  );
  return { opId: () => opId };
}
