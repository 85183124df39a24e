// The start page: its figures against the back end's `statistics` for the period in the fields,
// read through /ipc/, once invoices, payments and a cancellation exist.
import { dateKey, goTo, ipc, money } from './support.mjs';

const chart = (page, title) => page.getByRole('region', { name: title, exact: true });
const titlesIn = (locator) => locator.evaluateAll((rows) => rows.map((row) => row.getAttribute('title')));

export async function dashboardFlow({ page, origin, check, expectEqual }) {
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
}
