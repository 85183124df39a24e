// Where the focus goes when what held it goes away, so that the next Tab carries on from there
// and does not start over at the sidebar's first link:
//   1. After a change of the route's path, the new view's heading takes the focus (on a form view
//      its first field), once it is drawn, unless the user has put the focus somewhere meanwhile.
//   2. A control that turns disabled or disappears while it has the focus (a save button that
//      turns into "Gespeichert", a status step done, an empty state replaced by the first row)
//      leaves the focus on the page body. Once the commands it set off are answered and drawn,
//      the focus goes back to the control if it can take it again, else to the control that now
//      stands where it stood, else to the view's heading.
//   3. A dialog's own fields do not count as what held the focus: the control that opened it
//      does (the dialog gives it the focus back on closing); should that control be gone by then,
//      rule 2 applies to it.
// The focus is never taken from where the user or a view put it: each step acts only while the
// focus is on the page body (or, for rule 1, still on the control that started the navigation),
// and only if the user has not pressed the pointer meanwhile.
import { nextTick } from 'vue';
import type { Router } from 'vue-router';
import { commandsPending, commandsSettled } from '@/api/transport';
import { canHoldFocus, firstField, focusables } from '@/components/focus';

// How long the keeper waits for answers and for a view to draw its start; past that the user
// is on their own again.
const SETTLE_LIMIT_MS = 2000;
const DRAW_LIMIT_MS = 5000;

declare module 'vue-router' {
  interface RouteMeta {
    // A form view starts at its first field rather than its heading.
    startsAtField?: boolean;
  }
}

const later = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Until no command is on its way, and a round of tasks after the last answer, in which the next
// command of a chain (a save, then the reload) would have started and Vue has drawn the result.
async function settled(): Promise<void> {
  const until = Date.now() + SETTLE_LIMIT_MS;
  do {
    await Promise.race([commandsSettled(), later(Math.max(until - Date.now(), 0))]);
    await later(0);
  } while (commandsPending() && Date.now() < until);
}

const focusIsLost = () => document.activeElement === null || document.activeElement === document.body;
const inDialog = (element: Element) => element.closest('dialog') !== null;

// The page never scrolls for it: a scroll under the pointer while the user goes on would move
// what they are about to click. The next Tab brings whatever it reaches into view.
function moveFocus(element: HTMLElement) {
  element.focus({ preventScroll: true });
}

// A heading takes the focus only as a place to start from: not in the Tab order.
function focusHeading(heading: HTMLElement) {
  if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
  moveFocus(heading);
}

function viewHeading(main: HTMLElement): HTMLElement | null {
  return main.querySelector<HTMLElement>('h1');
}

// The first control after `mark` in document order (mark itself and what it holds excluded).
function firstAfter(mark: Node, controls: HTMLElement[]): HTMLElement | undefined {
  return controls.find((control) => mark.compareDocumentPosition(control) & Node.DOCUMENT_POSITION_FOLLOWING && !mark.contains(control));
}

// Where a removed node stood: its parent and the sibling before it at the time.
interface Place {
  parent: Node;
  before: Node | null;
}

export function keepFocus(router: Router, main: HTMLElement): () => void {
  // What last held the focus in the main area, outside dialogs, and where it stood when it was
  // removed; cleared by a navigation, which rule 1 looks after.
  let held: HTMLElement | null = null;
  let place: Place | null = null;
  // Counts the user's moves on, a navigation or a press of the pointer anywhere: what was
  // waiting from before one is dropped.
  let movedOn = 0;
  const onPointerDown = () => {
    movedOn += 1;
  };

  function onFocusIn(event: FocusEvent) {
    const target = event.target as HTMLElement;
    if (inDialog(target)) return;
    held = target;
    place = null;
  }

  const removals = new MutationObserver((records) => {
    if (!held || place) return;
    for (const record of records) {
      for (const node of record.removedNodes) {
        if (node === held || node.contains(held)) {
          place = { parent: record.target, before: record.previousSibling };
          return;
        }
      }
    }
  });

  function onFocusOut(event: FocusEvent) {
    if (event.relatedTarget !== null) return;
    const left = event.target as HTMLElement;
    const round = movedOn;
    // A click on blank space or the window losing focus leaves the control able to take it:
    // then nothing is done. The browser drops the focus of a disabled control a little later.
    void later(0).then(async () => {
      if (canHoldFocus(left)) return;
      await settled();
      if (round === movedOn) recover();
    });
  }

  // Rule 2, once the page has settled.
  function recover() {
    if (!held || !focusIsLost() || main.querySelector('dialog[open]')) return;
    const controls = focusables(main).filter((control) => !inDialog(control));
    let target: HTMLElement | undefined;
    if (canHoldFocus(held)) target = held;
    else if (held.isConnected) target = firstAfter(held, controls) ?? controls.filter((control) => held!.compareDocumentPosition(control) & Node.DOCUMENT_POSITION_PRECEDING).pop();
    else if (place?.parent.isConnected) {
      const mark = place.before?.isConnected ? place.before : null;
      target = mark ? firstAfter(mark, controls) : focusables(place.parent as ParentNode)[0];
    }
    if (target) moveFocus(target);
    else {
      const heading = viewHeading(main);
      if (heading) focusHeading(heading);
    }
  }

  // Rule 1. The new view is drawn after this hook; its heading or fields may wait for its data.
  const stopNavigation = router.afterEach(async (to, from, failure) => {
    if (failure || from.matched.length === 0 || to.path === from.path) return;
    const round = ++movedOn;
    held = null;
    place = null;
    const startedFrom = document.activeElement;
    await nextTick();
    const start = () => (to.meta.startsAtField ? firstField(main) : viewHeading(main));
    const outdated = () => round !== movedOn;
    const element = start() ?? (await drawn(start, outdated));
    if (!element || outdated()) return;
    if (document.activeElement !== startedFrom && !focusIsLost()) return;
    if (to.meta.startsAtField) moveFocus(element);
    else focusHeading(element);
  });

  // Waits until `find` answers an element, for a while, and not past `outdated`.
  function drawn(find: () => HTMLElement | null, outdated: () => boolean): Promise<HTMLElement | null> {
    return new Promise((resolve) => {
      const finish = (element: HTMLElement | null) => {
        observer.disconnect();
        clearTimeout(timer);
        resolve(element);
      };
      const observer = new MutationObserver(() => {
        if (outdated()) return finish(null);
        const element = find();
        if (element) finish(element);
      });
      observer.observe(main, { childList: true, subtree: true });
      const timer = setTimeout(() => finish(null), DRAW_LIMIT_MS);
    });
  }

  document.addEventListener('pointerdown', onPointerDown, true);
  main.addEventListener('focusin', onFocusIn);
  main.addEventListener('focusout', onFocusOut);
  removals.observe(main, { childList: true, subtree: true });
  return () => {
    stopNavigation();
    removals.disconnect();
    document.removeEventListener('pointerdown', onPointerDown, true);
    main.removeEventListener('focusin', onFocusIn);
    main.removeEventListener('focusout', onFocusOut);
  };
}
