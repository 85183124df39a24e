// The lists on a generated workspace of a few hundred rows with the names, addresses, vehicle
// labels and damage texts of real lengths (bench/workspace/generate.mjs), at the window sizes the
// program is made for: every cell inside its card and under its heading, one height for every row,
// and only the rows near the view in the page, while scrolling, the keyboard and the row links
// still reach every row. Runs on a page and a harness of its own, its clock at the workspace's day.
import { boxFaults, columnFaults, frames, mainScrollsSideways, NO_FAULTS } from './geometry.mjs';
import { goTo, ipc } from './support.mjs';

const SIZES = [
  { width: 1024, height: 680 },
  { width: 1320, height: 860 },
  { width: 1366, height: 768 },
  { width: 1920, height: 1080 },
];
const sizeName = ({ width, height }) => `${width}×${height}`;

const drawnRows = 'tbody tr:not([data-gap])';

// What is wrong with every list table of the page: cells out of their card or the window, cells
// out of their columns, rows of more than one height, and a main area that scrolls sideways.
async function listFaults(page) {
  const faults = [];
  const tables = page.locator('main .card > table');
  const count = await tables.count();
  if (count === 0) return ['no list'];
  for (let index = 0; index < count; index += 1) {
    const table = tables.nth(index);
    const name = await table.evaluate((element) => element.dataset.test ?? element.className);
    await table.evaluate((element) => element.parentElement.setAttribute('data-checked', ''));
    const found = await boxFaults(page, { frame: '[data-checked]', items: 'th, td:not([colspan])', apart: 'tr' });
    await table.evaluate((element) => element.parentElement.removeAttribute('data-checked'));
    if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([name, found]);
    for (const fault of await columnFaults(page, `main .card > table >> nth=${index}`)) faults.push([name, ...fault]);
    const heights = await table.locator(drawnRows).evaluateAll((rows) => [...new Set(rows.map((row) => Math.round(row.getBoundingClientRect().height)))]);
    if (heights.length !== 1) faults.push([name, 'row heights', heights]);
  }
  if (await mainScrollsSideways(page)) faults.push('the main area scrolls sideways');
  return faults;
}

async function atEachSize(page, body) {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await frames(page);
    await frames(page);
    await body(sizeName(size));
  }
}

// The page's main area scrolled to `top` (Infinity: its end), and the rows drawn for it.
async function scrollMain(page, top) {
  await page.locator('main').evaluate((main, to) => (main.scrollTop = to === null ? main.scrollHeight : to), Number.isFinite(top) ? top : null);
  await frames(page);
  await frames(page);
}

const focusedRow = (page) =>
  page.evaluate(() => {
    const row = document.activeElement?.closest('tr');
    return row ? { index: Number(row.getAttribute('aria-rowindex')), number: row.querySelector('td')?.textContent.trim() } : null;
  });

export async function listFlow({ page, origin, check, expectEqual }) {
  const allJobs = await ipc(page, 'list_jobs', { status: null });
  const jobsOf = (key) => allJobs.reduce((counts, job) => counts.set(job[key], (counts.get(job[key]) ?? 0) + 1), new Map());
  const busiest = (key) => [...jobsOf(key)].filter(([id]) => id).sort((a, b) => b[1] - a[1])[0][0];

  const { customer } = await ipc(page, 'get_customer', { id: busiest('customer_id') });
  // Each page with the heading it shows and the table it is read by once it is drawn.
  const pages = [
    ['customers', '/kunden', 'Kunden', 'main table'],
    ['vehicles', '/fahrzeuge', 'Fahrzeuge', 'main table'],
    ['open jobs', '/auftraege', 'Aufträge', 'main table'],
    ['invoices of the year', '/rechnungen', 'Rechnungen', '[data-test=documents]'],
    ['drafts', '/rechnungen?tab=entwuerfe', 'Rechnungen', '[data-test=drafts]'],
    ["a customer's vehicles and jobs", `/kunden/${customer.id}`, customer.company_name ?? `${customer.first_name} ${customer.last_name}`, 'main table >> nth=1'],
  ];
  for (const [name, path, heading, table] of pages) {
    await check(`lists: ${name} keep every cell inside the card, under its heading, in rows of one height`, async () => {
      await goTo(page, origin, path);
      await page.getByRole('heading', { name: heading, level: 1, exact: true }).waitFor();
      await page.locator(`${table} >> ${drawnRows}`).first().waitFor();
      const faults = [];
      await atEachSize(page, async (size) => {
        for (const fault of await listFaults(page)) faults.push([size, fault]);
      });
      expectEqual(faults, [], `faults of ${name}`);
    });
  }

  await check("lists: a vehicle's cases stay inside their card at every size", async () => {
    await goTo(page, origin, `/fahrzeuge/${busiest('vehicle_id')}?tab=fahrzeug`);
    const cases = page.locator('main section.card:has(.case-entry)');
    await cases.locator('.case-entry').first().waitFor();
    const faults = [];
    await atEachSize(page, async (size) => {
      await cases.evaluate((element) => element.setAttribute('data-checked', ''));
      const found = await boxFaults(page, { frame: '[data-checked]', items: '.case-entry, .case-entry > span' });
      if (JSON.stringify(found) !== JSON.stringify(NO_FAULTS)) faults.push([size, found]);
    });
    expectEqual(faults, [], "faults of the vehicle's cases");
  });

  await check('lists: all jobs are drawn only near the view, and scrolling reaches the last one', async () => {
    await goTo(page, origin, '/auftraege');
    await page.locator(`main ${drawnRows}`).first().waitFor();
    await page.locator('select[aria-label="Status filtern"]').selectOption('alle');
    const table = page.locator('main table');
    await page.waitForFunction((count) => document.querySelector('main table')?.getAttribute('aria-rowcount') === String(count + 1), allJobs.length);
    const faults = [];
    await atEachSize(page, async (size) => {
      await scrollMain(page, 0);
      const drawn = await table.locator(drawnRows).count();
      if (drawn >= allJobs.length || drawn > 400) faults.push([size, 'rows in the page', drawn]);
      await scrollMain(page, Infinity);
      const last = await table.locator(drawnRows).last().locator('td').first().innerText();
      if (last !== allJobs.at(-1).job_number) faults.push([size, 'the last row', last]);
    });
    expectEqual(faults, [], 'rows drawn and reached');
  });

  await check('lists: Tab walks on past the drawn rows, and the focused row stays while the view goes elsewhere', async () => {
    await page.setViewportSize(SIZES[2]);
    await scrollMain(page, 0);
    const rows = page.locator(`main ${drawnRows}`);
    const drawn = await rows.count();
    await rows.first().focus();
    for (let step = 0; step < drawn + 5; step += 1) await page.keyboard.press('Tab');
    const walked = drawn + 5;
    expectEqual(await focusedRow(page), { index: walked + 2, number: allJobs[walked].job_number }, 'the row Tab reached');
    await scrollMain(page, Infinity);
    expectEqual(await focusedRow(page), { index: walked + 2, number: allJobs[walked].job_number }, 'the focused row, the view at the end');
    await page.keyboard.press('Tab');
    await frames(page);
    expectEqual(await focusedRow(page), { index: walked + 3, number: allJobs[walked + 1].job_number }, 'the row after it');
    const inView = await page.evaluate(() => {
      const box = document.activeElement.getBoundingClientRect();
      const main = document.querySelector('main').getBoundingClientRect();
      return box.top >= main.top && box.bottom <= main.bottom;
    });
    expectEqual(inView, true, 'the row after it in view');
    await page.keyboard.press('Shift+Tab');
    expectEqual(await focusedRow(page), { index: walked + 2, number: allJobs[walked].job_number }, 'Shift+Tab back');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !location.hash.startsWith('#/auftraege?') && location.hash !== '#/auftraege');
  });

  await check('lists: a cell cut at its column shows its whole text on hover', async () => {
    await goTo(page, origin, '/auftraege');
    await page.setViewportSize(SIZES[0]);
    await page.locator(`main ${drawnRows}`).first().waitFor();
    await frames(page);
    // Marked where it was found: the rows drawn may change while the pointer goes there.
    const found = await page.locator(`main ${drawnRows} td`).evaluateAll((cells) => {
      const cell = cells.find((element) => element.textContent.trim() && element.scrollWidth > element.clientWidth + 1);
      cell?.setAttribute('data-cut', '');
      return cell !== undefined;
    });
    expectEqual(found, true, 'a cut cell among the jobs');
    const cell = page.locator('[data-cut]');
    await cell.hover();
    const { title, text, ending } = await cell.evaluate((element) => ({
      title: element.title,
      text: element.textContent.trim(),
      ending: getComputedStyle(element).textOverflow,
    }));
    expectEqual([title, ending], [text, 'ellipsis'], 'title and end of the cut cell');
  });

  await page.setViewportSize(SIZES[2]);
}
