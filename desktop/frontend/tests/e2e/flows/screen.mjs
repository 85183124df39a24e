// The views on a 1366 × 768 screen and from the keyboard: a dialog starts at its first field and
// keeps Tab inside, a list row opens with Enter, an amount is typed over, the draft editor shows a
// long description and a long unit uncut, and record numbers stay on one line in a table squeezed
// by a long customer name and in the document's heading. Last, a toast on the vehicle page leaves
// the totals bar's buttons free.
import { randomUUID } from 'node:crypto';
import { barButtonsReachable } from './caseview.mjs';
import { createBusinessCustomer, dateKey, goTo, ipc, openDialog, toast, waitForRoute } from './support.mjs';

// What has focus: a field by its name, a button by its label or text, anything else by its tag.
const focusedName = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    const text = element.tagName === 'BUTTON' ? element.textContent.trim() : element.tagName;
    return element.getAttribute('name') ?? element.getAttribute('aria-label') ?? text;
  });

// How many lines the text of an element takes on screen.
const linesOf = (locator) =>
  locator.evaluate((element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.top))).size;
  });

const LONG_NAME = 'Karosserie- und Lackierzentrum Nordheide Meisterbetrieb GmbH & Co. KG';

export async function screenFlow({ page, origin, check, expectEqual, state }) {
  const dialogs = [
    ['/kunden', 'Kunde', 'Neuer Kunde', 'kind'],
    ['/auftraege', 'Auftrag', 'Neuer Auftrag', 'customer_id'],
  ];
  for (const [path, button, title, first] of dialogs) {
    await check(`screen: "${title}" starts at its first field, keeps Tab inside and closes on Escape`, async () => {
      await goTo(page, origin, path);
      await page.getByRole('button', { name: button, exact: true }).click();
      const dialog = openDialog(page);
      await dialog.getByRole('heading', { name: title }).waitFor();
      expectEqual(await focusedName(page), first, 'focus on opening');
      await dialog.locator('footer button').last().focus();
      await page.keyboard.press('Tab');
      expectEqual(await focusedName(page), 'Schließen', 'Tab after the last control');
      await page.keyboard.press('Shift+Tab');
      expectEqual(await focusedName(page), await dialog.locator('footer button').last().innerText(), 'Shift+Tab from the first');
      await page.keyboard.press('Escape');
      await page.locator('dialog[open]').waitFor({ state: 'detached' });
    });
  }

  await check('screen: a list row is reached with Tab and opened with Enter', async () => {
    await goTo(page, origin, '/kunden');
    const rows = page.locator('tbody tr');
    await rows.first().waitFor();
    await page.getByRole('searchbox', { name: 'Kunden suchen' }).focus();
    for (let step = 0; step < 4 && (await focusedName(page)) !== 'TR'; step += 1) await page.keyboard.press('Tab');
    expectEqual(await page.evaluate(() => document.activeElement === document.querySelector('tbody tr')), true, 'first row focused');
    await page.keyboard.press('Enter');
    await waitForRoute(page, /^\/kunden\/[0-9a-f-]{36}$/);
  });

  let draftId;
  await check('screen: a draft line takes what is typed over its zeros, and shows a long text and unit uncut', async () => {
    const customer = await createBusinessCustomer(page, {
      name: LONG_NAME,
      street: 'Am Gewerbepark 12',
      postalCode: '21244',
      city: 'Buchholz in der Nordheide',
    });
    const draft = await ipc(page, 'create_draft', {
      opId: randomUUID(),
      data: { customer_id: customer.id, job_id: null, service_date: dateKey(new Date()), lines: [], customer_notes: null, payment_terms_days: null },
    });
    draftId = draft.id;
    await goTo(page, origin, `/rechnungen/entwurf/${draftId}`);
    const row = page.locator('table.draft-lines tbody tr').first();
    const description = row.getByRole('textbox', { name: 'Beschreibung Position 1' });
    await description.waitFor();
    await description.fill('Ausbeulen ohne Lackieren: Dach, Motorhaube und beide Kotflügel vorne nach Hagelschaden\nmit Reflexionstafel geprüft');
    await row.getByRole('textbox', { name: 'Einheit' }).fill('Pauschal');
    for (const [name, typed] of [
      ['Einzelpreis netto', '95'],
      ['Rabatt', '25'],
    ]) {
      const field = row.getByRole('textbox', { name });
      await field.click();
      await page.keyboard.type(typed);
      expectEqual(await field.inputValue(), typed, `${name} typed over what it showed`);
    }
    await row.locator('[data-test=line-net]').getByText('71,25 €').waitFor();
    const uncut = await row.evaluate((line) =>
      [...line.querySelectorAll('textarea, input.input')].map((field) => [
        field.getAttribute('aria-label'),
        field.scrollHeight <= field.clientHeight + 1 && field.scrollWidth <= field.clientWidth + 1,
      ]),
    );
    expectEqual(uncut.filter(([, whole]) => !whole), [], 'fields whose text is cut');
    const lines = await description.evaluate((area) => Math.round(area.clientHeight / parseFloat(getComputedStyle(area).lineHeight)));
    expectEqual(lines >= 3, true, `the description's height in lines (${lines})`);
  });

  let number;
  await check('screen: the issued number is one line in the heading and in the list beside a long name', async () => {
    await page.locator('main header').getByRole('button', { name: 'Ausstellen', exact: true }).click();
    await openDialog(page).getByRole('button', { name: 'Verbindlich ausstellen' }).click();
    await waitForRoute(page, /^\/rechnungen\/beleg\/[^/]+$/);
    number = (await ipc(page, 'get_draft', { id: draftId })).issued_document_id;
    const { document } = await ipc(page, 'get_document', { id: number });
    number = document.snapshot.document_number;
    await toast(page, `Rechnung ${number} ausgestellt`);
    const heading = page.locator('main h1 .record-number');
    expectEqual(await heading.innerText(), number, 'number in the heading');
    expectEqual(await linesOf(heading), 1, 'lines of the heading\'s number');
    expectEqual(await linesOf(page.locator('[data-test=sheet] h2 .record-number')), 1, 'lines of the sheet\'s number');

    await goTo(page, origin, '/rechnungen');
    const rows = page.locator('[data-test=documents] tbody tr');
    await rows.filter({ hasText: LONG_NAME }).waitFor();
    const cells = page.locator('[data-test=documents] tbody td.record-number');
    const shown = [];
    for (let index = 0; index < (await cells.count()); index += 1) {
      const cell = cells.nth(index);
      const text = await cell.innerText();
      if (text !== '') shown.push([text, await linesOf(cell)]);
    }
    expectEqual(shown.filter(([, lines]) => lines !== 1), [], 'numbers over more than one line');
    expectEqual(shown.some(([text]) => text === number) && shown.some(([text]) => text === state.jobNumber), true, 'document and job numbers listed');
  });

  await check('screen: the payment dialog starts at its amount, typed over', async () => {
    await page.locator('[data-test=documents] tbody tr', { hasText: LONG_NAME }).click();
    await page.locator('[data-test=balance]').getByRole('button', { name: 'Zahlung erfassen' }).click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Zahlung erfassen' }).waitFor();
    expectEqual(await focusedName(page), 'amount', 'focus on opening');
    await page.keyboard.type('50');
    expectEqual(await dialog.locator('input[name=amount]').inputValue(), '50', 'amount typed over the outstanding one');
    await page.keyboard.press('Escape');
    await page.locator('dialog[open]').waitFor({ state: 'detached' });
  });
}

// At the end of the run, since it adds a case to the vehicle.
export async function vehicleBarFlow({ page, origin, check, expectEqual, state }) {
  await check('screen: a toast on the vehicle page leaves the totals bar\'s buttons free', async () => {
    await goTo(page, origin, `/fahrzeuge/${state.vehicleId}?tab=fahrzeug`);
    await page.getByRole('button', { name: 'Neuer Schadensfall' }).click();
    const created = page.locator('.toast').filter({ hasText: /^Schadensfall .+ angelegt$/ });
    await created.waitFor();
    await page.locator('[data-test=totals-bar]').waitFor();
    const bar = await page.locator('[data-test=totals-bar]').evaluate((element) => element.getBoundingClientRect().bottom);
    expectEqual(bar > 700, true, `the bar at the bottom of the window (${bar})`);
    expectEqual(
      await barButtonsReachable(page),
      [
        ['Gespeichert', true],
        ['Rechnung aus Kalkulation', true],
      ],
      'buttons reached under the toast',
    );
  });
}
