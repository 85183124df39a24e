// The case view of the job without vehicle: details, a status step, the calculation on its four
// tabs, saving, and the guard against leaving an unsaved edit; then what the back end holds,
// read through /ipc/, against what the page showed.
import { goTo, ipc, openDialog, toast, waitForRoute } from './support.mjs';

const tab = (page, name) => page.getByRole('tab', { name, exact: true });
const netTotal = (page) => page.locator('[data-test=net-total]').innerText();

// The boxes of an element and of the totals bar, read in the page.
const boxOf = (locator) => locator.evaluate((element) => element.getBoundingClientRect().toJSON());

// Every button of the totals bar is what a click at its centre reaches: no toast lies over it.
export async function barButtonsReachable(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('[data-test=totals-bar] button')].map((button) => {
      const box = button.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return [button.textContent.trim(), button.contains(hit)];
    }),
  );
}

export async function caseViewFlow({ page, origin, check, expectEqual, state }) {
  let jobId;

  await check('case: the rates of the settings and the starter catalog are stored', async () => {
    const settings = await ipc(page, 'get_pdr_settings');
    const rates = { ...settings.value.rates, paint: 6000, labour: 5000 };
    await ipc(page, 'update_pdr_settings', {
      opId: crypto.randomUUID(),
      expectedVersion: settings.version,
      settings: { ...settings.value, hourly_rate: 8000, rates },
    });
    await ipc(page, 'install_starter_catalog', { opId: crypto.randomUUID() });
    const jobs = await ipc(page, 'list_jobs', { status: null });
    jobId = jobs.find((job) => job.job_number === state.jobNumber).id;
  });

  await check('case: the page shows its header, its tabs and the saved totals', async () => {
    await goTo(page, origin, `/auftraege/${jobId}?tab=xyz`);
    await page.getByRole('heading', { name: `Auftrag ${state.jobNumber}`, level: 1 }).waitFor();
    await page.getByRole('tab', { name: 'Info', selected: true }).waitFor();
    expectEqual(await netTotal(page), '0,00 €', 'net total before any calculation');
  });

  await check('case: the details are saved and the form is clean again', async () => {
    await page.fill('input[name=damage_type]', 'Hagelschaden');
    await page.fill('input[name=insurance_company]', 'Allianz');
    // A step would leave unsaved details behind.
    expectEqual(await page.getByRole('button', { name: '→ Besichtigung' }).isDisabled(), true, 'step while dirty');
    await page.getByRole('button', { name: 'Auftragsdaten speichern' }).click();
    await toast(page, 'Auftragsdaten gespeichert');
    await page.locator('main header').getByText('Hagelschaden', { exact: true }).waitFor();
    expectEqual(await page.getByRole('button', { name: 'Auftragsdaten speichern' }).isDisabled(), true, 'save when clean');
  });

  await check('case: a status step moves the job on', async () => {
    await page.getByRole('button', { name: '→ Besichtigung' }).click();
    await toast(page, 'Status: Besichtigung');
    await page.locator('main header').getByText('Besichtigung', { exact: true }).waitFor();
  });

  await check('case: a panel picked on the drawing opens its editor in view, at its first field', async () => {
    await tab(page, 'Kalkulation').click();
    await page.waitForURL(/tab=kalkulation/);
    await page.locator('path[data-panel=motorhaube]').click();
    const editor = page.locator('[data-test=panel-editor]');
    await editor.getByRole('heading', { name: 'Motorhaube' }).waitFor();
    expectEqual(await page.locator('path[data-panel=motorhaube]').getAttribute('aria-pressed'), 'true', 'pressed outline');
    // Below the drawing, yet whole between the tab bar at the top and the totals bar, also once
    // the preview's figures have made it taller.
    await editor.locator('[data-test=panel-line]').waitFor();
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const box = await boxOf(editor);
    const tabs = await boxOf(page.getByRole('tablist', { name: 'Auftrag' }));
    const bar = await boxOf(page.locator('[data-test=totals-bar]'));
    expectEqual(
      [box.top >= tabs.bottom, box.bottom <= bar.top],
      [true, true],
      `editor ${box.top}–${box.bottom} between the tabs ending at ${tabs.bottom} and the bar at ${bar.top}`,
    );
    expectEqual(
      await page.evaluate(() => [document.activeElement.closest('[data-test=panel-editor]') !== null, document.activeElement.type]),
      [true, 'checkbox'],
      'focus on the editor\'s first field',
    );
  });

  await check('case: the panel is priced by typing over its "0,00", and previewed', async () => {
    const editor = page.locator('[data-test=panel-editor]');
    const price = editor.locator('input[name=panel_price]');
    expectEqual(await price.inputValue(), '0,00', 'price before');
    await price.click();
    await page.keyboard.type('250');
    expectEqual(await price.inputValue(), '250', 'price typed over the zero');
    await page.locator('[data-test=panel-entries]').getByText('250,00 €').waitFor();
    expectEqual(await netTotal(page), '250,00 €', 'net total after the preview');
    await page.getByRole('button', { name: 'Speichern', exact: true }).waitFor();
  });

  await check('case: a catalog work is ticked and priced by the hour', async () => {
    await tab(page, 'Arbeiten').click();
    const group = page.locator('[data-test=work-group]', { hasText: 'Motorhaube' }).first();
    await group.locator('tbody tr').first().click();
    await group.locator('tbody tr.bg-brand-50').waitFor();
    await page.getByRole('button', { name: 'Manuell hinzufügen' }).click();
    const manual = page.locator('[data-test=manual-items] tbody tr').first();
    await manual.getByRole('textbox', { name: 'Beschreibung' }).fill('Scheibe aus-/einbauen');
    await manual.getByRole('combobox', { name: 'Berechnung' }).selectOption('labour');
    await manual.getByRole('textbox', { name: 'Zeit' }).fill('1,5');
    await manual.locator('td.num', { hasText: '75,00 €' }).waitFor();
  });

  await check('case: paint and a part are added', async () => {
    await tab(page, 'Lack').click();
    await page.getByRole('button', { name: 'Bauteil hinzufügen' }).click();
    await openDialog(page).locator('p.label', { hasText: 'Aus der Kalkulation' }).waitFor();
    await openDialog(page).getByRole('button', { name: 'Motorhaube' }).first().click();
    const paint = page.locator('[data-test=paint-group]');
    await paint.getByText('Instandsetzungslackierung Motorhaube').waitFor();
    await paint.getByRole('textbox', { name: 'Preis (netto)' }).fill('180');
    await tab(page, 'Teile').click();
    await page.getByRole('button', { name: 'Katalog' }).click();
    const picker = openDialog(page);
    await picker.locator('[data-test=parts-group]', { hasText: 'Motorhaube' }).locator('tbody tr').first().click();
    await picker.getByText('1 ausgewählt').waitFor();
    await picker.getByRole('button', { name: 'Hinzufügen' }).click();
    await toast(page, '1 Ersatzteil hinzugefügt');
    const part = page.locator('[data-test=parts] tbody tr').first();
    await part.getByRole('textbox', { name: 'Einzelpreis' }).fill('12,50');
    await part.locator('td.num', { hasText: '12,50 €' }).waitFor();
  });

  let shownTotal;
  await check('case: saving keeps the calculation and leaves it clean', async () => {
    await page.getByRole('button', { name: 'Speichern', exact: true }).click();
    await toast(page, 'Kalkulation gespeichert');
    await page.getByRole('button', { name: 'Gespeichert', exact: true }).waitFor();
    shownTotal = await netTotal(page);
  });

  await check('case: the toast of the save leaves the totals bar\'s buttons free', async () => {
    await page.locator('.toast', { hasText: 'Kalkulation gespeichert' }).waitFor();
    expectEqual(
      await barButtonsReachable(page),
      [
        ['Gespeichert', true],
        ['Rechnung aus Kalkulation', true],
      ],
      'buttons reached under the toasts',
    );
  });

  await check('case: leaving an unsaved edit asks first, and discarding leaves', async () => {
    await tab(page, 'Kalkulation').click();
    await page.locator('input[name=hourly_rate]').fill('90');
    await page.getByRole('button', { name: 'Speichern', exact: true }).waitFor();
    await page.getByRole('link', { name: 'Kunden', exact: true }).click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Ungespeicherte Änderungen' }).waitFor();
    await dialog.getByRole('button', { name: 'Abbrechen' }).click();
    await waitForRoute(page, /^\/auftraege\//);
    expectEqual(await page.locator('input[name=hourly_rate]').inputValue(), '90', 'edit kept after staying');
    await page.getByRole('link', { name: 'Kunden', exact: true }).click();
    await openDialog(page).getByRole('button', { name: 'Verwerfen und verlassen' }).click();
    await waitForRoute(page, /^\/kunden$/);
  });

  await check('case: the back end holds what the page showed', async () => {
    const stored = await ipc(page, 'get_case', { id: jobId });
    expectEqual(stored.calculation_version, 1, 'saved calculation version');
    expectEqual(stored.job.status, 'besichtigung', 'status');
    expectEqual([stored.job.damage_type, stored.job.insurance_company], ['Hagelschaden', 'Allianz'], 'details');
    expectEqual(stored.data.hourly_rate, 8000, 'the discarded edit is not stored');
    expectEqual(
      stored.data.panels.map((entry) => [entry.panel, entry.pricing]),
      [['motorhaube', { kind: 'price', amount: 25000 }]],
      'panels',
    );
    expectEqual(
      stored.data.items.map((item) => [item.section, item.description, item.quantity, item.rate, item.unit_price]),
      [
        ['labour', 'Motorhaube aus-/einbauen', '1', null, 0],
        ['labour', 'Scheibe aus-/einbauen', '1.5', 'labour', 0],
        ['paint', 'Instandsetzungslackierung Motorhaube', '1', null, 18000],
        ['parts', stored.data.items[3].description, '1', null, 1250],
      ],
      'items',
    );
    expectEqual(stored.data.items[0].catalog_ref !== null && stored.data.items[3].catalog_ref !== null, true, 'catalog refs');
    const euros = (stored.totals.net_total / 100).toFixed(2).replace('.', ',');
    expectEqual(shownTotal, `${euros} €`, 'net total shown');
    const trail = await ipc(page, 'audit_trail', { entityType: 'job', entityId: jobId });
    expectEqual(
      trail.map((entry) => [entry.action, entry.details?.to ?? null]),
      [['created', null], ['updated', null], ['status_changed', 'besichtigung']],
      'history of the job',
    );
  });

  await check('case: the billing tab lists the saved calculation version', async () => {
    await goTo(page, origin, `/auftraege/${jobId}?tab=rechnungen`);
    const revisions = page.locator('[data-test=revisions] tbody tr');
    await revisions.first().waitFor();
    const cells = await revisions.first().locator('td').allInnerTexts();
    expectEqual([cells[0], cells[2], cells[3]], ['1', 'Anna Muster', shownTotal], 'revision row');
  });
}
