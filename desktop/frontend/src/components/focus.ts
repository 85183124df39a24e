// Where focus goes when something opens, and the order Tab walks.
const FIELDS = 'input:not([type="hidden"]):not(:disabled), select:not(:disabled), textarea:not(:disabled)';
const FOCUSABLE = `a[href], button:not(:disabled), summary, [tabindex]:not([tabindex="-1"]), ${FIELDS}`;

// Only what is rendered can take focus: not the content of a closed section, not a hidden part.
const shown = (element: HTMLElement) => element.getClientRects().length > 0;

// The control that last had the focus outside any dialog. A dialog opened once its data arrived
// (a draft dialog after saving first) finds the focus on the page body, its opener having been
// disabled meanwhile; this is the control it gives the focus back to.
let lastOutsideDialogs: HTMLElement | null = null;
document.addEventListener(
  'focusin',
  (event) => {
    const target = event.target;
    if (target instanceof HTMLElement && !target.closest('dialog')) lastOutsideDialogs = target;
  },
  true,
);

export function lastFocusedOutsideDialogs(): HTMLElement | null {
  return lastOutsideDialogs?.isConnected ? lastOutsideDialogs : null;
}

// Whether the element can have the focus where it stands: in the page, enabled and rendered
// (a heading with tabindex -1 can, out of the Tab order).
export function canHoldFocus(element: HTMLElement): boolean {
  return element.isConnected && element.matches(`${FOCUSABLE}, [tabindex]`) && shown(element);
}

// The first field the user types or chooses in.
export function firstField(root: ParentNode): HTMLElement | null {
  return [...root.querySelectorAll<HTMLElement>(FIELDS)].find(shown) ?? null;
}

// Everything Tab reaches inside `root`, in document order.
export function focusables(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(shown);
}

// Brings what a click opened into view with its first field focused. Centred between the top and
// a bar at the bottom (the main area's scroll padding), so that what it shows once its figures
// arrive still has room below it and a sticky bar at the top covers none of it.
export function reveal(element: HTMLElement): void {
  element.scrollIntoView({ block: 'center' });
  firstField(element)?.focus({ preventScroll: true });
}
