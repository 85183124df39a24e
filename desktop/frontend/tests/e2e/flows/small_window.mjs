// The views in the smallest window the program is made for, 1024 × 680, beside 1280 × 720 and
// 1366 × 768: the draft editor with a long description and a long unit, the invoice and job lists
// beside a long customer name, the export history, the issued document's head and sheet, and the
// start page's tiles. What is measured is geometry (boxes inside their card and the window, boxes
// that do not overlap, widths and lines of text), never pixels. Last, resizing the window with the
// draft editor open shows no error. Runs after the export flow, whose history it reads, and ends
// in the run's own 1366 × 768.
import { randomUUID } from 'node:crypto';
import { createBusinessCustomer, createJob, dateKey, goTo, ipc, waitForRoute } from './support.mjs';

const SIZES = [
  { width: 1024, height: 680 },
  { width: 1280, height: 720 },
  { width: 1366, height: 768 },
];
const RUN_SIZE = { width: 1366, height: 768 };
const sizeName = ({ width, height }) => `${width}×${height}`;

const LONG_NAME = 'Karosserie- und Lackierzentrum Nordheide Meisterbetrieb GmbH & Co. KG';
const LONG_DESCRIPTION =
  'Ausbeulen ohne Lackieren: Dach, Motorhaube und beide Kotflügel vorne nach Hagelschaden, mit Reflexionstafel geprüft';
const LONG_UNIT = 'Arbeitsstunden';
const DESCRIPTION_MIN_PX = 200;

// What is wrong with the boxes of the elements `items` (a selector) inside the element `frame`:
// those that stick out of the frame or out of the window, and the pairs that overlap when `apart`
// says they must not. Each element is named by its label or its first words.
function boxFaults(page, { frame, items, apart = null }) {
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

const NO_FAULTS = { outsideFrame: [], outsideWindow: [], overlapping: [] };

// Where the headings of a table read out of their own order (top to bottom, then left to right),
// and the body cells with content that stand under no part of their own heading: whatever lines a
// row takes, the columns keep their order and each cell its heading.
function columnFaults(page, table) {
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
const mainScrollsSideways = (page) => page.locator('main').evaluate((main) => main.scrollWidth > main.clientWidth + 1);

// How many lines the text of an element takes on screen.
const linesOf = (locator) =>
  locator.evaluate((element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.top))).size;
  });

// Two frames on: what a resize or a render set off has been laid out and observed.
const frames = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

async function atEachSize(page, body) {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await frames(page);
    await body(sizeName(size), size);
  }
}

export async function smallWindowFlow({ page, origin, check, expectEqual }) {
  const today = dateKey(new Date());
  const { config } = await ipc(page, 'get_invoicing_config');
  const customer = await createBusinessCustomer(page, {
    name: LONG_NAME,
    street: 'Am Gewerbepark 12',
    postalCode: '21244',
    city: 'Buchholz in der Nordheide',
  });
  const draft = await ipc(page, 'create_draft', {
    opId: randomUUID(),
    data: {
      customer_id: customer.id,
      job_id: null,
      service_date: today,
      lines: [
        { description: LONG_DESCRIPTION, quantity: '2.5', unit: LONG_UNIT, unit_price: 1_234_567, discount_percent: '12.5', tax_code: config.tax_codes[0].code },
        { description: 'Anfahrt', quantity: '1', unit: 'km', unit_price: 80, discount_percent: '0', tax_code: config.tax_codes[0].code },
      ],
      customer_notes: null,
      payment_terms_days: null,
    },
  });

  try {
    await check('small window: the draft editor keeps the description readable and every field inside its card', async () => {
      await goTo(page, origin, `/rechnungen/entwurf/${draft.id}`);
      const lines = page.locator('table.draft-lines tbody tr');
      await lines.first().locator('[data-test=line-net]').getByText(/\S/).waitFor();
      const faults = [];
      await atEachSize(page, async (size) => {
        const found = await boxFaults(page, { frame: 'section:has(> table.draft-lines)', items: 'th, td, textarea, input, select, button', apart: 'tr' });
        if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([size, found]);
        for (const fault of await columnFaults(page, 'table.draft-lines')) faults.push([size, ...fault]);
        const description = await lines.first().getByRole('textbox', { name: 'Beschreibung Position 1' }).evaluate((area) => ({
          width: area.getBoundingClientRect().width,
          whole: area.scrollHeight <= area.clientHeight + 1,
        }));
        if (description.width < DESCRIPTION_MIN_PX || !description.whole) faults.push([size, 'description', description]);
        const cut = await lines.first().evaluate((line) =>
          [...line.querySelectorAll('input.input')]
            .filter((field) => field.scrollWidth > field.clientWidth + 1)
            .map((field) => field.getAttribute('aria-label')),
        );
        if (cut.length > 0) faults.push([size, 'cut', cut]);
        if (await mainScrollsSideways(page)) faults.push([size, 'the main area scrolls sideways']);
      });
      expectEqual(faults, [], 'faults of the lines card');
    });

    await check('small window: resizing the window with the draft editor open shows no error', async () => {
      await goTo(page, origin, `/rechnungen/entwurf/${draft.id}`);
      const description = page.getByRole('textbox', { name: 'Beschreibung Position 1' });
      await description.waitFor();
      for (const size of [...SIZES].reverse().concat(SIZES)) {
        await page.setViewportSize(size);
        await frames(page);
      }
      await frames(page);
      expectEqual(await page.locator('.toast', { hasText: 'Etwas ist schiefgelaufen' }).allInnerTexts(), [], 'error toasts after resizing');
      expectEqual(await description.evaluate((area) => area.scrollHeight <= area.clientHeight + 1), true, 'the description shown whole');
    });

    await check('small window: the invoice list keeps its amounts and status in sight beside a long name', async () => {
      await ipc(page, 'issue_invoice', { opId: randomUUID(), draftId: draft.id, version: draft.version, issueDate: today });
      // A draft for the drafts' tab, there before the list loads (a change of tab reads nothing again).
      await ipc(page, 'create_draft', {
        opId: randomUUID(),
        data: { customer_id: customer.id, job_id: null, service_date: today, lines: [], customer_notes: null, payment_terms_days: null },
      });
      await goTo(page, origin, '/rechnungen');
      const named = page.locator('[data-test=documents] tbody tr', { hasText: LONG_NAME });
      await named.first().waitFor();
      const faults = [];
      await atEachSize(page, async (size) => {
        const found = await boxFaults(page, { frame: '.card:has(> [data-test=documents])', items: 'th, td', apart: 'tr' });
        if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([size, found]);
        for (const fault of await columnFaults(page, '[data-test=documents]')) faults.push([size, ...fault]);
        if (await mainScrollsSideways(page)) faults.push([size, 'the main area scrolls sideways']);
        // The name gives way by wrapping, whole.
        const name = await named.first().locator('td', { hasText: LONG_NAME }).evaluate((cell) => cell.scrollWidth <= cell.clientWidth + 1);
        if (!name) faults.push([size, 'the name cut']);
      });
      expectEqual(faults, [], 'faults of the invoice list');
      expectEqual(
        await page.locator('[data-test=documents] tr > :is(th, td):nth-last-child(-n+2)').evaluateAll((cells) => [
          ...new Set(cells.map((cell) => getComputedStyle(cell).textAlign)),
        ]),
        ['right'],
        'alignment of "Brutto" and "Offen"',
      );
      // The drafts' tab keeps its one line a row.
      await goTo(page, origin, '/rechnungen?tab=entwuerfe');
      await page.locator('[data-test=drafts] tbody tr', { hasText: LONG_NAME }).first().waitFor();
      await atEachSize(page, async (size) => {
        const found = await boxFaults(page, { frame: '.card:has(> [data-test=drafts])', items: 'th, td', apart: 'tr' });
        if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([size, 'drafts', found]);
        for (const fault of await columnFaults(page, '[data-test=drafts]')) faults.push([size, 'drafts', ...fault]);
        const lines = await page.locator('[data-test=drafts] thead th').evaluateAll((cells) => new Set(cells.map((cell) => Math.round(cell.getBoundingClientRect().top))).size);
        if (lines !== 1) faults.push([size, 'drafts heading lines', lines]);
      });
      expectEqual(faults, [], 'faults of the drafts\' list');
    });

    await check('small window: the job lists keep technician and date in sight beside a long name', async () => {
      await createJob(page, customer.id, { damage_description: 'Hagelschaden Dach und Motorhaube' });
      await goTo(page, origin, '/auftraege');
      // The invoice list before shows the name too: the job list's own heading first.
      await page.getByRole('heading', { name: 'Aufträge', level: 1 }).waitFor();
      await page.locator('main tbody tr', { hasText: LONG_NAME }).first().waitFor();
      const faults = [];
      await atEachSize(page, async (size) => {
        const found = await boxFaults(page, { frame: 'main .card:has(> table)', items: 'th, td', apart: 'tr' });
        if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([size, found]);
        for (const fault of await columnFaults(page, 'main .card > table')) faults.push([size, ...fault]);
        if (await mainScrollsSideways(page)) faults.push([size, 'the main area scrolls sideways']);
      });
      // And among the customer's own jobs, beside the contact card.
      await goTo(page, origin, `/kunden/${customer.id}`);
      await page.getByRole('heading', { name: LONG_NAME, level: 1 }).waitFor();
      await page.locator('main section.card:has(> table) tbody tr').first().waitFor();
      await atEachSize(page, async (size) => {
        const found = await boxFaults(page, { frame: 'main section.card:has(> table)', items: 'th, td', apart: 'tr' });
        if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([size, 'the customer\'s jobs', found]);
      });
      expectEqual(faults, [], 'faults of the job lists');
    });

    await check('small window: the export history keeps its save buttons inside its card', async () => {
      await goTo(page, origin, '/buchhaltung');
      await page.locator('[data-test=export-history] tbody tr').first().waitFor();
      const faults = [];
      await atEachSize(page, async (size) => {
        const found = await boxFaults(page, { frame: '[data-test=export-history]', items: 'th, td, button', apart: 'tr' });
        if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([size, found]);
        if (await mainScrollsSideways(page)) faults.push([size, 'the main area scrolls sideways']);
      });
      expectEqual(faults, [], 'faults of the export history');
    });

    await check('small window: the issued document\'s head keeps its title whole and its buttons off it, the sheet its columns', async () => {
      const { document: issued } = await ipc(page, 'get_draft', { id: draft.id }).then((answer) => ipc(page, 'get_document', { id: answer.issued_document_id }));
      await goTo(page, origin, `/rechnungen/beleg/${issued.id}`);
      await waitForRoute(page, /^\/rechnungen\/beleg\//);
      const heading = page.locator('main h1');
      await heading.getByText(issued.snapshot.document_number).waitFor();
      const faults = [];
      await atEachSize(page, async (size) => {
        // The title's side (back link, heading, name, status) against the buttons.
        const head = await page.locator('main header').first().evaluate((header) => {
          const [text, actions] = header.children.length === 2 ? header.children : [header.children[0], null];
          const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
          const covered = [];
          for (const button of actions ? actions.querySelectorAll('button') : []) {
            for (const part of text.querySelectorAll('a, h1, p, [data-test=integrity], .pill')) {
              if (overlaps(button.getBoundingClientRect(), part.getBoundingClientRect())) {
                covered.push([button.textContent.trim() || button.getAttribute('aria-label'), part.textContent.trim().slice(0, 30) || part.tagName]);
              }
            }
          }
          return covered;
        });
        if (head.length > 0) faults.push([size, 'covered', head]);
        if ((await linesOf(heading)) !== 1) faults.push([size, 'heading lines', await linesOf(heading)]);
        if ((await linesOf(page.locator('[data-test=integrity]'))) !== 1) faults.push([size, 'integrity line broken']);
        const found = await boxFaults(page, { frame: 'main', items: 'header :is(a, h1, p, button, [data-test=integrity])' });
        if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([size, 'head', found]);
        const sheet = await boxFaults(page, { frame: '[data-test=sheet]', items: '[data-test=lines] :is(th, td)', apart: '[data-test=lines] tr' });
        if (JSON.stringify(sheet) !== JSON.stringify(NO_FAULTS)) faults.push([size, 'sheet', sheet]);
        if (await mainScrollsSideways(page)) faults.push([size, 'the main area scrolls sideways']);
      });
      expectEqual(faults, [], 'faults of the document view');
    });

    await check('small window: the start page\'s tiles keep their labels and the welcome its line', async () => {
      await goTo(page, origin, '/');
      const tiles = page.getByRole('navigation', { name: 'Schnellzugriff' }).getByRole('link');
      await tiles.first().waitFor();
      const title = page.getByRole('heading', { name: 'Willkommen, Muster Dellentechnik', level: 1 });
      const faults = [];
      await atEachSize(page, async (size) => {
        const cut = await tiles.evaluateAll((links) =>
          links.flatMap((link) => [...link.querySelectorAll('span')].filter((span) => span.scrollWidth > span.clientWidth + 1).map((span) => span.textContent.trim())),
        );
        if (cut.length > 0) faults.push([size, 'cut labels', cut]);
        if ((await linesOf(title)) !== 1) faults.push([size, 'welcome lines', await linesOf(title)]);
        const head = await boxFaults(page, { frame: 'main header', items: 'h1, a, button', apart: 'header' });
        if (JSON.stringify(head) !== JSON.stringify(NO_FAULTS)) faults.push([size, 'head', head]);
        if (await mainScrollsSideways(page)) faults.push([size, 'the main area scrolls sideways']);
      });
      expectEqual(faults, [], 'faults of the start page');
    });
  } finally {
    await page.setViewportSize(RUN_SIZE);
  }
}
