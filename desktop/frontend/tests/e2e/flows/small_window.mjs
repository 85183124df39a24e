// The views in the smallest window the program is made for, 1024 × 680, beside 1280 × 720 and
// 1366 × 768: the draft editor with a long description and a long unit, the invoice and job lists
// beside a long customer name, the export history, the issued document's head and sheet, and the
// start page's tiles. What is measured is geometry (boxes inside their card and the window, boxes
// that do not overlap, widths and lines of text), never pixels. Last, resizing the window with the
// draft editor open shows no error. Runs after the export flow, whose history it reads, and ends
// in the run's own 1366 × 768.
import { randomUUID } from 'node:crypto';
import { boxFaults, columnFaults, frames, linesOf, mainScrollsSideways, NO_FAULTS } from './geometry.mjs';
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
        // The name gives way: cut at its column's end, it shows itself whole on hover.
        const cell = named.first().locator('td', { hasText: LONG_NAME });
        await cell.hover();
        const name = await cell.evaluate((element) => ({
          cut: element.scrollWidth > element.clientWidth + 1,
          ending: getComputedStyle(element).textOverflow,
          title: element.title,
        }));
        if (name.cut && (name.ending !== 'ellipsis' || name.title !== LONG_NAME)) faults.push([size, 'the name cut without its whole text', name]);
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
