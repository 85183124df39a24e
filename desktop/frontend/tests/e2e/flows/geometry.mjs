// Geometry of what the page shows, read in the page: boxes that stick out of their frame or the
// window, columns out of their order, text over more lines than it may take. Never pixels.

// What is wrong with the boxes of the elements `items` (a selector) inside the element `frame`:
// those that stick out of the frame or out of the window, and the pairs that overlap when `apart`
// says they must not. Each element is named by its label or its first words.
export function boxFaults(page, { frame, items, apart = null }) {
  return page.evaluate(
    ({ frame, items, apart }) => {
      const name = (element) =>
        element.getAttribute('aria-label') ??
        (element.textContent.trim().replace(/\s+/g, ' ').slice(0, 30) || element.tagName.toLowerCase());
      const holder = document.querySelector(frame);
      if (!holder) return { missing: frame };
      const outer = holder.getBoundingClientRect();
      const shown = [...holder.querySelectorAll(items)]
        .map((element) => ({ element, box: element.getBoundingClientRect() }))
        .filter(({ box }) => box.width > 0 && box.height > 0);
      const inside = (box, limit) =>
        box.left >= limit.left - 0.5 && box.right <= limit.right + 0.5 && box.top >= limit.top - 0.5 && box.bottom <= limit.bottom + 0.5;
      const windowBox = { left: 0, top: -Infinity, right: window.innerWidth, bottom: Infinity };
      const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
      const pairs = [];
      if (apart) {
        // Pairs within one group of `apart` (a row, say), never across groups.
        for (const group of holder.querySelectorAll(apart)) {
          const members = shown.filter(({ element }) => group.contains(element));
          for (let i = 0; i < members.length; i += 1) {
            for (let j = i + 1; j < members.length; j += 1) {
              const [a, b] = [members[i].element, members[j].element];
              if (a.contains(b) || b.contains(a)) continue;
              if (overlaps(members[i].box, members[j].box)) pairs.push([name(members[i].element), name(members[j].element)]);
            }
          }
        }
      }
      return {
        outsideFrame: shown.filter(({ box }) => !inside(box, outer)).map(({ element }) => name(element)),
        outsideWindow: shown.filter(({ box }) => !inside(box, windowBox)).map(({ element }) => name(element)),
        overlapping: pairs,
      };
    },
    { frame, items, apart },
  );
}

export const NO_FAULTS = { outsideFrame: [], outsideWindow: [], overlapping: [] };

// Where the headings of a table read out of their own order (top to bottom, then left to right),
// and the body cells with content that stand under no part of their own heading: whatever lines a
// row takes, the columns keep their order and each cell its heading.
export function columnFaults(page, table) {
  return page.locator(table).evaluate((element) => {
    const box = (cell) => cell.getBoundingClientRect();
    const headings = [...element.querySelectorAll('thead th')];
    // Headings whose heights overlap stand on one line, read from the left.
    const sameLine = (a, b) => a.top < b.bottom && b.top < a.bottom;
    const read = [...headings].sort((a, b) => (sameLine(box(a), box(b)) ? box(a).left - box(b).left : box(a).top - box(b).top));
    const named = (cell) => cell.textContent.trim() || `#${headings.indexOf(cell) + 1}`;
    const faults = [];
    if (read.some((cell, index) => cell !== headings[index])) faults.push(['read as', read.map(named)]);
    for (const row of element.querySelectorAll('tbody tr')) {
      [...row.children].forEach((cell, index) => {
        const heading = headings[index];
        if (!heading || (cell.textContent.trim() === '' && !cell.querySelector('input, textarea, select, button'))) return;
        const [a, b] = [box(cell), box(heading)];
        if (a.right <= b.left || b.right <= a.left) faults.push(['not under its heading', named(heading), cell.textContent.trim().slice(0, 20)]);
      });
    }
    return faults;
  });
}

// The main area never scrolls sideways: what does not fit is what must give way.
export const mainScrollsSideways = (page) => page.locator('main').evaluate((main) => main.scrollWidth > main.clientWidth + 1);

// How many lines the text of an element takes on screen.
export const linesOf = (locator) =>
  locator.evaluate((element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.top))).size;
  });

// Two frames on: what a resize or a render set off has been laid out and observed.
export const frames = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

