// Customers: create, find, edit, archive and restore, through the list, the page and the form.
import { goTo, openDialog, routeOf, toast, waitForRoute } from './support.mjs';

export async function customerFlow({ page, origin, check, expectEqual, state }) {
  await check('customers: an empty register offers to add the first customer', async () => {
    await goTo(page, origin, '/kunden');
    await page.getByRole('heading', { name: 'Kunden', level: 1 }).waitFor();
    await page.getByText('Noch keine Kunden').waitFor();
    await page.getByRole('button', { name: 'Kunde hinzufügen' }).click();
    await openDialog(page).getByRole('heading', { name: 'Neuer Kunde' }).waitFor();
  });

  await check('customers: the back end’s field errors show at the fields and in the list', async () => {
    const dialog = openDialog(page);
    await dialog.getByRole('button', { name: 'Speichern' }).click();
    await dialog.getByText('Bitte die markierten Felder prüfen.').waitFor();
    expectEqual(await dialog.locator('[role=alert] li').allInnerTexts(), ['Nachname: Pflichtfeld'], 'listed field errors');
  });

  await check('customers: a new private customer opens on its own page', async () => {
    const dialog = openDialog(page);
    await dialog.locator('input[name=first_name]').fill('Anna');
    await dialog.locator('input[name=last_name]').fill('  Beispiel ');
    await dialog.locator('input[name=street]').fill('Hauptstraße 1');
    await dialog.locator('input[name=postal_code]').fill('80331');
    await dialog.locator('input[name=city]').fill('München');
    await dialog.getByRole('button', { name: 'Speichern' }).click();
    await toast(page, 'Kunde angelegt');
    await waitForRoute(page, /^\/kunden\/[0-9a-f-]{36}$/);
    await page.getByRole('heading', { name: 'Anna Beispiel', level: 1 }).waitFor();
    state.customerId = routeOf(page).split('/')[2];
    await page.getByText('80331 München', { exact: true }).waitFor();
  });

  await check('customers: an edit is saved and shown', async () => {
    await page.getByRole('button', { name: 'Bearbeiten' }).click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Kunde bearbeiten' }).waitFor();
    expectEqual(await dialog.locator('input[name=city]').inputValue(), 'München', 'city in the form');
    await dialog.locator('input[name=phone]').fill('089 123456');
    await dialog.getByRole('button', { name: 'Speichern' }).click();
    await toast(page, 'Kunde gespeichert');
    await page.getByText('089 123456', { exact: true }).waitFor();
  });

  await check('customers: a business customer abroad shows its country in the address', async () => {
    await goTo(page, origin, '/kunden');
    await page.getByRole('button', { name: 'Kunde', exact: true }).click();
    const dialog = openDialog(page);
    await dialog.getByLabel('Geschäftskunde').check();
    await dialog.locator('input[name=company_name]').fill('Autohaus Nord');
    await dialog.locator('input[name=postal_code]').fill('1010');
    await dialog.locator('input[name=city]').fill('Wien');
    await dialog.locator('input[name=country_code]').fill('AT');
    await dialog.getByRole('button', { name: 'Speichern' }).click();
    await page.getByRole('heading', { name: 'Autohaus Nord', level: 1 }).waitFor();
    await page.getByText('1010 Wien AT', { exact: true }).waitFor();
    state.businessId = routeOf(page).split('/')[2];
  });

  await check('customers: the search finds by name and says when nothing matches', async () => {
    await goTo(page, origin, '/kunden');
    const rows = page.locator('tbody tr');
    await rows.nth(1).waitFor();
    await page.getByRole('searchbox', { name: 'Kunden suchen' }).fill('beisp');
    await page.waitForFunction(() => document.querySelectorAll('tbody tr').length === 1);
    expectEqual(await rows.first().locator('td').first().innerText(), 'Anna Beispiel', 'the one hit');
    await page.getByRole('searchbox', { name: 'Kunden suchen' }).fill('zzz');
    await page.getByText('Keine Treffer').waitFor();
    expectEqual(await page.getByRole('button', { name: 'Kunde hinzufügen' }).count(), 0, 'add buttons without hits');
  });

  await check('customers: an archived customer leaves the list, shows with the archived box, and comes back', async () => {
    await goTo(page, origin, `/kunden/${state.businessId}`);
    await page.getByRole('button', { name: 'Archivieren' }).click();
    await openDialog(page).getByText('Kunde archivieren?').waitFor();
    await openDialog(page).getByRole('button', { name: 'Archivieren' }).click();
    await toast(page, 'Kunde archiviert');
    await page.locator('header .pill', { hasText: 'Archiviert' }).waitFor();
    expectEqual(await page.getByRole('button', { name: 'Bearbeiten' }).count(), 0, 'edit buttons of an archived customer');
    await goTo(page, origin, '/kunden');
    await page.getByText('Anna Beispiel').waitFor();
    expectEqual(await page.getByText('Autohaus Nord').count(), 0, 'archived customer in the list');
    await page.getByText('Archivierte anzeigen').click();
    await page.getByText('Autohaus Nord').waitFor();
    await page.getByText('Autohaus Nord').click();
    await page.getByRole('button', { name: 'Wiederherstellen' }).click();
    await openDialog(page).getByRole('button', { name: 'Wiederherstellen' }).click();
    await toast(page, 'Kunde wiederhergestellt');
    await page.getByRole('button', { name: 'Bearbeiten' }).waitFor();
  });
}
