// The customer, vehicle, job and calendar views in each of the four languages.
import { goTo } from './support.mjs';

const LANGUAGES = [
  {
    code: 'en',
    jobs: 'Jobs',
    customers: 'Customers',
    search: 'Search customers',
    vehicleTabs: ['Vehicle', 'Damage', 'Calculation'],
    jobsFilter: 'Open jobs',
    calendar: 'Appointments and repair periods of your jobs.',
  },
  {
    code: 'hr',
    jobs: 'Nalozi',
    customers: 'Kupci',
    search: 'Pretraži kupce',
    vehicleTabs: ['Vozilo', 'Šteta', 'Kalkulacija'],
    jobsFilter: 'Otvoreni nalozi',
    calendar: 'Termini i razdoblja popravka vaših naloga.',
  },
  {
    code: 'it',
    jobs: 'Commesse',
    customers: 'Clienti',
    search: 'Cerca clienti',
    vehicleTabs: ['Veicolo', 'Danno', 'Calcolo'],
    jobsFilter: 'Commesse aperte',
    calendar: 'Appuntamenti e periodi di riparazione delle vostre commesse.',
  },
  {
    code: 'de',
    jobs: 'Aufträge',
    customers: 'Kunden',
    search: 'Kunden suchen',
    vehicleTabs: ['Fahrzeug', 'Schaden', 'Kalkulation'],
    jobsFilter: 'Offene Aufträge',
    calendar: 'Termine und Reparaturzeiträume Ihrer Aufträge.',
  },
];

export async function languageFlow({ page, origin, check, expectEqual, state }) {
  for (const language of LANGUAGES) {
    await check(`language ${language.code}: the customer, vehicle, job and calendar views follow`, async () => {
      await page.evaluate((code) => localStorage.setItem('korvanta.locale', code), language.code);
      await goTo(page, origin, '/kunden');
      await page.reload();
      await page.getByRole('heading', { name: language.customers, level: 1 }).waitFor();
      await page.getByRole('searchbox', { name: language.search }).waitFor();
      await goTo(page, origin, `/fahrzeuge/${state.vehicleId}`);
      const tabs = page.getByRole('tab');
      await tabs.nth(8).waitFor();
      expectEqual((await tabs.allInnerTexts()).slice(0, 3), language.vehicleTabs, 'vehicle tabs');
      await goTo(page, origin, '/auftraege');
      await page.getByRole('heading', { name: language.jobs, level: 1 }).waitFor();
      const filter = page.locator('select').first();
      expectEqual(await filter.locator('option:checked').innerText(), language.jobsFilter, 'status filter');
      await goTo(page, origin, '/kalender');
      await page.getByText(language.calendar).waitFor();
      expectEqual(await page.evaluate(() => document.documentElement.lang), language.code, 'page language');
    });
  }
}
