// Of overlapping requests only the answer to the newest may be shown, whatever order the answers
// arrive in: each request takes a ticket, and its answer counts only while that ticket is newest.
export interface Latest {
  // A ticket for a request about to be sent; it tells whether that request is still the newest.
  take(): () => boolean;
  // Every request on its way is stale from now on.
  outdate(): void;
}

export function latestOnly(): Latest {
  let newest = 0;
  return {
    take() {
      const mine = ++newest;
      return () => mine === newest;
    },
    outdate() {
      newest++;
    },
  };
}
