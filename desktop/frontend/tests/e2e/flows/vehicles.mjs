// Vehicles: a vehicle with its first case from the owner's page, edits, the list, and archiving.
import { goTo, openDialog, routeOf, toast, waitForRoute } from './support.mjs';

export async function vehicleFlow({ page, origin, check, expectEqual, state }) {
  await check('vehicles: the owner’s page opens a new vehicle with the owner chosen', async () => {
    await goTo(page, origin, `/kunden/${state.customerId}`);
    await page.getByRole('link', { name: 'Fahrzeug', exact: true }).click();
    await waitForRoute(page, /^\/fahrzeuge\/neu\?kunde=/);
    await page.getByRole('heading', { name: 'Neues Fahrzeug', level: 1 }).waitFor();
    const owner = page.locator('select[name=customer_id]');
    expectEqual(await owner.locator('option:checked').innerText(), 'Anna Beispiel', 'preselected owner');
  });

  await check('vehicles: one click creates vehicle and case and opens the calculation of the case', async () => {
    await page.locator('input[name=make]').fill('VW');
    await page.locator('input[name=model]').fill('Golf');
    await page.locator('input[name=registration_number]').fill('m-ab  1234');
    await page.locator('input[name=mileage_km]').fill('120.000');
    await page.locator('input[name=damage_type]').fill('Hagelschaden');
    await page.getByRole('button', { name: 'Fahrzeug + Auftrag anlegen' }).click();
    await page.locator('.toast').filter({ hasText: /^Fahrzeug und Auftrag .+ angelegt$/ }).waitFor();
    await waitForRoute(page, /^\/fahrzeuge\/[0-9a-f-]{36}\?tab=kalkulation&auftrag=[0-9a-f-]{36}$/);
    state.vehicleId = routeOf(page).split(/[/?]/)[2];
    await page.getByRole('tab', { name: 'Kalkulation', selected: true }).waitFor();
    // The case under the vehicle page's own tabs, without a header or tab bar of its own.
    await page.getByRole('group', { name: 'Fahrzeugskizze: Bauteil auswählen' }).waitFor();
    expectEqual(await page.getByRole('tablist', { name: 'Auftrag' }).count(), 0, 'tab bars of the embedded case');
  });

  await check('vehicles: the stored vehicle reads back as entered, and saving waits for a change', async () => {
    await page.getByRole('tab', { name: 'Fahrzeug' }).click();
    await waitForRoute(page, /\?tab=fahrzeug&auftrag=/);
    expectEqual(await page.locator('input[name=mileage_km]').inputValue(), '120000', 'mileage');
    expectEqual(await page.locator('input[name=registration_number]').inputValue(), 'M-AB 1234', 'registration');
    const save = page.getByRole('button', { name: 'Speichern' });
    expectEqual(await save.isDisabled(), true, 'save before a change');
    await page.locator('input[name=color]').fill('Blau');
    await save.click();
    await toast(page, 'Fahrzeug gespeichert');
    await page.waitForFunction(() => document.querySelector('button[type=submit].btn-primary')?.disabled === true);
  });

  await check('vehicles: an invalid VIN is marked at its field', async () => {
    await page.locator('input[name=vin]').fill('ABC');
    await page.getByRole('button', { name: 'Speichern' }).click();
    await page.getByText('Bitte die markierten Felder prüfen.').waitFor();
    expectEqual(
      await page.locator('label', { has: page.locator('input[name=vin]') }).locator('.field-error').innerText(),
      'Ungültige Eingabe',
      'VIN field error',
    );
    await page.locator('input[name=vin]').fill('');
  });

  await check('vehicles: a vehicle with an open case cannot be archived', async () => {
    await page.getByRole('button', { name: 'Archivieren' }).click();
    await openDialog(page).getByText('Fahrzeug archivieren?').waitFor();
    await openDialog(page).getByRole('button', { name: 'Archivieren' }).click();
    await page.locator('[role=alert]').filter({ hasText: 'Das Fahrzeug hat noch offene Aufträge.' }).waitFor();
  });

  await check('vehicles: the list finds the vehicle, with its owner, and opens it', async () => {
    await goTo(page, origin, '/fahrzeuge');
    await page.getByRole('searchbox', { name: 'Fahrzeuge suchen' }).fill('m-ab');
    const row = page.locator('tbody tr').first();
    await row.waitFor();
    expectEqual(
      (await row.locator('td').allInnerTexts()).slice(0, 4),
      ['M-AB 1234', 'VW Golf', '', 'Anna Beispiel'],
      'vehicle row',
    );
    await row.locator('td').first().click();
    await waitForRoute(page, new RegExp(`^/fahrzeuge/${state.vehicleId}\\?tab=fahrzeug&auftrag=`));
  });

  await check('vehicles: a vehicle without cases is archived and leaves the list', async () => {
    await goTo(page, origin, '/fahrzeuge/neu');
    await page.locator('input[name=make]').fill('Opel');
    await page.locator('input[name=registration_number]').fill('B-OP 42');
    await page.getByText('Direkt einen Schadensfall (Auftrag) anlegen').click();
    await page.getByRole('button', { name: 'Fahrzeug anlegen' }).click();
    await toast(page, 'Fahrzeug angelegt');
    await waitForRoute(page, /^\/fahrzeuge\/[0-9a-f-]{36}\?tab=fahrzeug$/);
    await page.getByRole('button', { name: 'Archivieren' }).click();
    await openDialog(page).getByRole('button', { name: 'Archivieren' }).click();
    await toast(page, 'Fahrzeug archiviert');
    await page.getByRole('button', { name: 'Wiederherstellen' }).waitFor();
    expectEqual(await page.locator('fieldset[disabled]').count(), 2, 'disabled groups of an archived vehicle');
    await goTo(page, origin, '/fahrzeuge');
    await page.getByText('M-AB 1234').waitFor();
    expectEqual(await page.getByText('B-OP 42').count(), 0, 'archived vehicle in the list');
  });
}
