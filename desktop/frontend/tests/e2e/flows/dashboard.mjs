// The start page: on a fresh workspace its steps, counts and empty charts, and the steps hidden
// across a reload; later its figures against the back end's `statistics` for the period in the
// fields, read through /ipc/, once invoices, payments and a cancellation exist, and the report.
import { readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { answerDialog, dateKey, goTo, ipc, money, toast } from './support.mjs';

const STEPS_HIDDEN = 'korvanta.dashboard.steps-hidden';
const CHART_TITLES = [
  'Umsatz nach Kunden (netto)',
  'Fahrzeuge nach Kunden',
  'Umsatz nach Monaten (netto)',
  'Privat / Gewerbe (netto)',
  'Umsatz nach Schadensart (netto)',
  'Schadensart nach Kunden (netto)',
  'Bezahlt / Unbezahlt / Nicht abgerechnet (netto)',
];

const chart = (page, title) => page.getByRole('region', { name: title, exact: true });
const titlesIn = (locator) => locator.evaluateAll((rows) => rows.map((row) => row.getAttribute('title')));

const reportButton = (page) => page.getByRole('button', { name: 'Bericht erstellen' });
const quickAccess = (page) => page.getByRole('navigation', { name: 'Schnellzugriff' }).getByRole('link');

export async function startPageFlow({ page, origin, check, expectEqual }) {
  await check('start page: a fresh workspace is greeted by name, with four open steps, zero counts and no data', async () => {
    // The start page may be showing already; it loads its figures afresh only when opened.
    await goTo(page, origin, '/');
    await page.reload();
    await page.getByRole('heading', { name: 'Willkommen, Muster Dellentechnik', level: 1 }).waitFor();
    const steps = page.locator('[data-test=steps] a');
    await steps.first().waitFor();
    expectEqual(
      await steps.evaluateAll((links) => links.map((link) => [link.textContent.trim(), link.getAttribute('href'), link.dataset.done])),
      [
        ['Firmendaten und Steuersätze einrichten', '#/einstellungen?tab=firma', 'false'],
        ['Ersten Kunden anlegen', '#/kunden', 'false'],
        ['Erstes Fahrzeug anlegen', '#/fahrzeuge/neu', 'false'],
        ['Erste Rechnung erstellen', '#/rechnungen', 'false'],
      ],
      'steps',
    );
    expectEqual(await quickAccess(page).allInnerTexts(), ['Fahrzeuge\n0', 'Kunden\n0', 'Aufträge\n0', 'Rechnungen\n0', 'Kalender'], 'quick access');
    expectEqual([await reportButton(page).isDisabled(), await reportButton(page).getAttribute('title')], [true, 'Zuerst Firmendaten einrichten'], 'report button');
    for (const title of CHART_TITLES) await chart(page, title).getByText('Keine Daten', { exact: true }).waitFor();
  });

  await check('start page: the closed steps stay hidden across a reload', async () => {
    await page.getByRole('button', { name: 'Erste Schritte ausblenden' }).click();
    await page.locator('[data-test=steps]').waitFor({ state: 'detached' });
    expectEqual(await page.evaluate((key) => localStorage.getItem(key), STEPS_HIDDEN), '1', 'stored flag');
    await page.reload();
    await quickAccess(page).first().waitFor();
    await chart(page, CHART_TITLES[0]).waitFor();
    expectEqual(await page.locator('[data-test=steps]').count(), 0, 'steps after the reload');
    // The later visit shows whether the steps go by themselves once done.
    await page.evaluate((key) => localStorage.removeItem(key), STEPS_HIDDEN);
  });
}

export async function dashboardFlow({ page, origin, check, expectEqual, reports }) {
  const today = new Date();
  const period = {
    from: dateKey(new Date(today.getFullYear(), today.getMonth() - 6, today.getDate())),
    to: dateKey(today),
  };

  await check('start page: the charts of the last six months are the back end\'s statistics', async () => {
    await goTo(page, origin, '/');
    expectEqual([await page.inputValue('#from'), await page.inputValue('#to')], [period.from, period.to], 'default period');
    const stats = await ipc(page, 'statistics', period);
    expectEqual(stats.total_net !== 0 && stats.by_customer.length > 0, true, 'revenue in the period');
    await page.locator('[data-test=total-net]', { hasText: money(stats.total_net) }).waitFor();
    const byCustomer = chart(page, 'Umsatz nach Kunden (netto)').locator('[data-test=bar-row]');
    expectEqual(await titlesIn(byCustomer), stats.by_customer.map((entry) => `${entry.label}: ${money(entry.net)}`), 'customer bars');
    const vehicles = chart(page, 'Fahrzeuge nach Kunden').locator('[data-test=bar-row]');
    expectEqual(await titlesIn(vehicles), stats.vehicles_by_customer.map((entry) => `${entry.label}: ${entry.count}`), 'vehicle bars');
    const columns = chart(page, 'Umsatz nach Monaten (netto)').locator('[data-test=column]');
    expectEqual(await columns.count(), stats.by_month.length, 'month columns');
    const current = stats.by_month.findIndex((month) => month.month === period.to.slice(0, 7));
    await columns.nth(current).hover();
    await chart(page, 'Umsatz nach Monaten (netto)')
      .getByRole('tooltip')
      .getByText(money(stats.by_month[current].net), { exact: true })
      .waitFor();
    expectEqual(
      await chart(page, 'Privat / Gewerbe (netto)').getByRole('img').getAttribute('aria-label'),
      `Privat ${money(stats.by_kind.individual)}, Gewerbe ${money(stats.by_kind.business)}`,
      'kind split',
    );
    const damage = chart(page, 'Umsatz nach Schadensart (netto)').locator('[data-test=bar-row]');
    expectEqual(await titlesIn(damage), stats.by_damage_type.map((entry) => `${entry.label}: ${money(entry.net)}`), 'damage bars');
    const stacked = chart(page, 'Schadensart nach Kunden (netto)');
    await stacked.getByRole('button', { name: 'Tabelle' }).click();
    const lines = await stacked.locator('tbody tr').evaluateAll((rows) =>
      rows.map((row) => [...row.cells].map((cell) => cell.textContent.trim())),
    );
    const positive = (values) => values.reduce((sum, value) => sum + Math.max(0, value), 0);
    expectEqual(
      lines,
      stats.damage_by_customer.rows.map((row) => [
        row.customer,
        ...row.values.map((value) => (value === 0 ? '–' : money(value))),
        money(positive(row.values)),
      ]),
      'damage by customer table',
    );
    const { paid, unpaid, unbilled } = stats.payment;
    expectEqual(
      await chart(page, 'Bezahlt / Unbezahlt / Nicht abgerechnet (netto)').getByRole('img').getAttribute('aria-label'),
      `Bezahlt ${money(paid)}, Unbezahlt ${money(unpaid)}, Nicht abgerechnet ${money(unbilled)}`,
      'payment split',
    );
    expectEqual(paid > 0 && unpaid > 0, true, 'a paid and an unpaid share');
  });

  await check('start page: a period that ends before it starts asks nothing and keeps the figures', async () => {
    const shown = await page.locator('[data-test=total-net]').innerText();
    const asked = [];
    const listen = (request) => {
      if (request.url().endsWith('/ipc/statistics')) asked.push(request.postData());
    };
    page.on('request', listen);
    await page.fill('#from', dateKey(new Date(today.getFullYear() + 1, 0, 1)));
    // A valid period after it shows that the page was listening and asks for that one alone.
    await page.fill('#to', dateKey(new Date(today.getFullYear() + 1, 0, 31)));
    await page.locator('[data-test=total-net]', { hasText: money(0) }).waitFor();
    page.off('request', listen);
    expectEqual(
      asked.map((body) => JSON.parse(body)),
      [{ from: dateKey(new Date(today.getFullYear() + 1, 0, 1)), to: dateKey(new Date(today.getFullYear() + 1, 0, 31)) }],
      'statistics requests',
    );
    expectEqual(shown === money(0), false, 'figures before the reversed period');
    await chart(page, 'Umsatz nach Kunden (netto)').getByText('Keine Daten').waitFor();
  });

  await check('start page: with every step done there are no steps, and the counts are the workspace\'s', async () => {
    // Opened afresh, on the default period again.
    await page.reload();
    await quickAccess(page).first().waitFor();
    expectEqual(await page.locator('[data-test=steps]').count(), 0, 'steps');
    const counts = await ipc(page, 'dashboard');
    expectEqual(
      await quickAccess(page).allInnerTexts(),
      [
        `Fahrzeuge\n${counts.vehicle_count}`,
        `Kunden\n${counts.customer_count}`,
        `Aufträge\n${counts.job_count}`,
        `Rechnungen\n${counts.issued_count}`,
        'Kalender',
      ],
      'quick access',
    );
  });

  await check('start page: the report of the period is saved as a PDF where the user chose, and a cancel says nothing', async () => {
    const target = join(tmpdir(), `korvanta-e2e-bericht-${process.pid}.pdf`);
    try {
      const mark = reports.mark();
      await answerDialog(page, null);
      await reportButton(page).click();
      const [, shown] = await reports.next(/^korvanta-harness: dialog (.*)$/, mark);
      expectEqual(JSON.parse(shown).kind, 'save', 'dialog of the report');
      await page.locator('main header button:enabled', { hasText: 'Bericht erstellen' }).waitFor();
      await answerDialog(page, target);
      await reportButton(page).click();
      await toast(page, `Bericht gespeichert: ${target}`);
      expectEqual(readFileSync(target).subarray(0, 5).toString('latin1'), '%PDF-', 'start of the saved file');
      expectEqual(await page.locator('.toast', { hasText: 'Bericht gespeichert' }).count(), 1, 'report toasts');
    } finally {
      rmSync(target, { force: true });
    }
  });
}
