// Jobs and the calendar: a job without vehicle, the open-jobs list, planning in the calendar,
// and the archive rule of a customer with open jobs.
import { dateKey, goTo, openDialog, toast, waitForRoute } from './support.mjs';

export async function jobFlow({ page, origin, check, expectEqual, state }) {
  const today = new Date();
  const todayKey = dateKey(today);
  // Two days inside this month's grid: the 10th and the 12th of the month.
  const repairFrom = dateKey(new Date(today.getFullYear(), today.getMonth(), 10));
  const repairTo = dateKey(new Date(today.getFullYear(), today.getMonth(), 12));

  await check('jobs: the job form insists on a customer', async () => {
    await goTo(page, origin, '/auftraege');
    await page.getByRole('heading', { name: 'Aufträge', level: 1 }).waitFor();
    await page.locator('tbody tr').first().waitFor();
    await page.getByRole('button', { name: 'Auftrag', exact: true }).click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Neuer Auftrag' }).waitFor();
    await dialog.getByRole('button', { name: 'Speichern' }).click();
    expectEqual(await dialog.locator('[role=alert] li').allInnerTexts(), ['Kunde: Pflichtfeld'], 'listed field errors');
  });

  await check('jobs: a job without vehicle is created with its appointment and opens its case', async () => {
    const dialog = openDialog(page);
    await dialog.locator('select[name=customer_id]').selectOption({ label: 'Anna Beispiel' });
    await dialog.locator('select[name=vehicle_id] option', { hasText: 'M-AB 1234 · VW · Golf' }).waitFor({ state: 'attached' });
    await dialog.locator('textarea[name=damage_description]').fill('Parkdelle Tür hinten links');
    await dialog.locator('input[name=scheduled_start]').fill(`${todayKey}T10:00`);
    await dialog.getByRole('button', { name: 'Speichern' }).click();
    const created = page.locator('.toast').filter({ hasText: /^Auftrag .+ angelegt$/ });
    await created.waitFor();
    state.jobNumber = (await created.innerText()).replace(/^Auftrag /, '').replace(/ angelegt$/, '');
    await waitForRoute(page, /^\/auftraege\/[0-9a-f-]{36}$/);
  });

  await check('jobs: the list shows both open jobs, newest first', async () => {
    await goTo(page, origin, '/auftraege');
    const rows = page.locator('tbody tr');
    await rows.nth(1).waitFor();
    const first = await rows.first().locator('td').allInnerTexts();
    expectEqual([first[0], first[1], first[2], first[4]], [state.jobNumber, 'Anfrage', 'Anna Beispiel', 'Parkdelle Tür hinten links'], 'newest job');
    await page.getByRole('combobox', { name: 'Status filtern' }).selectOption('bezahlt');
    await page.getByText('Keine Aufträge', { exact: true }).waitFor();
  });

  await check('calendar: the appointment stands on its day, in the cell and the side panel', async () => {
    await goTo(page, origin, '/kalender');
    await page.getByRole('heading', { name: 'Kalender', level: 1 }).waitFor();
    const cell = page.locator(`button[data-day="${todayKey}"]`);
    await cell.locator('.chip', { hasText: `10:00 ${state.jobNumber}` }).waitFor();
    const panel = page.locator('[data-test=day-panel]');
    await panel.getByText('Termin 10:00 Uhr').waitFor();
    await panel.getByText(`${state.jobNumber} · Anna Beispiel`).waitFor();
  });

  // What a reader hears of a day holds what the day shows: its date, then its chips.
  await check('calendar: a day is named by its long date and what its chips show', async () => {
    const cell = page.locator(`button[data-day="${todayKey}"]`);
    const longDate = new Intl.DateTimeFormat('de-DE', { weekday: 'long', day: 'numeric', month: 'long' }).format(today);
    await page.getByRole('button', { name: `${longDate} 10:00 ${state.jobNumber}`, exact: true }).waitFor();
    expectEqual(await cell.getAttribute('aria-label'), null, 'no label in place of the content');
  });

  await check('calendar: a repair planned from a double-clicked day shows on each of its days', async () => {
    await page.locator(`button[data-day="${repairFrom}"]`).dblclick();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Termin planen' }).waitFor();
    expectEqual(await dialog.locator('input[name=scheduled_start]').inputValue(), `${repairFrom}T09:00`, 'proposed appointment');
    // The case of the vehicle: the plannable job that is not the one made with the job form.
    const options = dialog.locator('select[name=job] option');
    await options.nth(2).waitFor({ state: 'attached' });
    const labels = await options.allInnerTexts();
    const other = labels.findIndex((label, index) => index > 0 && !label.startsWith(`${state.jobNumber} `));
    await dialog.locator('select[name=job]').selectOption({ index: other });
    await dialog.locator('input[name=scheduled_start]').fill('');
    await dialog.locator('input[name=repair_start]').fill(repairFrom);
    await dialog.locator('input[name=repair_end]').fill(repairTo);
    await dialog.locator('input[name=repair_location]').fill('Werkstatt');
    await dialog.getByRole('button', { name: 'Speichern' }).click();
    await page.locator('.toast').filter({ hasText: /^Termin für .+ gespeichert$/ }).waitFor();
    for (const day of [10, 11, 12]) {
      const key = dateKey(new Date(today.getFullYear(), today.getMonth(), day));
      await page.locator(`button[data-day="${key}"] .chip-repair`).waitFor();
    }
    const after = dateKey(new Date(today.getFullYear(), today.getMonth(), 13));
    expectEqual(await page.locator(`button[data-day="${after}"] .chip-repair`).count(), 0, 'repair chips after the end');
  });

  await check('calendar: the months page forward and back', async () => {
    const title = page.locator('[data-test=month-title]');
    const shown = await title.innerText();
    await page.getByRole('button', { name: 'Nächster Monat' }).click();
    await page.waitForFunction((before) => document.querySelector('[data-test=month-title]')?.textContent !== before, shown);
    await page.getByRole('button', { name: 'Heute' }).click();
    await page.waitForFunction((before) => document.querySelector('[data-test=month-title]')?.textContent === before, shown);
  });

  await check('customers: archiving a customer with open jobs shows the rule', async () => {
    await goTo(page, origin, `/kunden/${state.customerId}`);
    await page.getByRole('button', { name: 'Archivieren' }).click();
    await openDialog(page).getByRole('button', { name: 'Archivieren' }).click();
    await page.locator('[role=alert]').filter({ hasText: 'Der Kunde hat noch offene Aufträge.' }).waitFor();
    expectEqual(await page.locator('dialog[open]').count(), 0, 'open dialogs after the refusal');
    await page.getByRole('button', { name: 'Bearbeiten' }).waitFor();
  });

  await check('customers: a job of the customer with a vehicle opens the vehicle page on that case', async () => {
    const rows = page.locator('section', { hasText: 'Aufträge' }).locator('tbody tr');
    await rows.nth(1).waitFor();
    await rows.last().click();
    await waitForRoute(page, new RegExp(`^/fahrzeuge/${state.vehicleId}\\?`));
    await page.getByRole('tab', { name: 'Schaden', selected: true }).waitFor();
  });
}
