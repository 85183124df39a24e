// The accounting export from the page, on an invoice with a part payment issued here through
// /ipc/: the preview against the back end's, the preview dropped when the period changes, the
// export saved through the harness's dialog queue and compared with the stored export's hash, a
// confirmed re-export, a save from the history, and the account mapping that turns the missing
// revenue account into a blocking error.
import { createHash, randomUUID } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { answerDialog, createBusinessCustomer, dateKey, goTo, ipc, money, toast } from './support.mjs';

const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');

// An invoice of today to a customer of its own, 500,00 € net on the first tax code, and a payment
// of 200,00 € on it, so the export has a document row and a payment row.
export async function issueInvoiceWithPayment(page) {
  const today = dateKey(new Date());
  const { config } = await ipc(page, 'get_invoicing_config');
  const taxCode = config.tax_codes[0].code;
  const customer = await createBusinessCustomer(page, { name: 'Autohaus Berg GmbH', street: 'Bergstraße 7', postalCode: '80333', city: 'München' });
  const draft = await ipc(page, 'create_draft', {
    opId: randomUUID(),
    data: {
      customer_id: customer.id,
      job_id: null,
      service_date: today,
      lines: [{ description: 'Hagelschaden Dach', quantity: '1', unit: null, unit_price: 50_000, discount_percent: '0', tax_code: taxCode }],
      customer_notes: null,
      payment_terms_days: null,
    },
  });
  const invoice = await ipc(page, 'issue_invoice', { opId: randomUUID(), draftId: draft.id, version: draft.version, issueDate: today });
  await ipc(page, 'record_payment', {
    opId: randomUUID(),
    input: { document_id: invoice.id, amount: 20_000, method: 'bank_transfer', received_on: today, reference: null, note: null },
  });
  return { invoice, taxCode, customer };
}

const request = (page) => page.locator('[data-test=export-request]');
const previewCard = (page) => page.locator('[data-test=export-preview]');
const historyRows = (page) => page.locator('[data-test=export-history] tbody tr');
const createButton = (page) => page.getByRole('button', { name: 'Export erstellen und speichern' });

async function runPreview(page) {
  const before = await ipc(page, 'export_history');
  await request(page).getByRole('button', { name: 'Vorschau' }).click();
  await previewCard(page).waitFor();
  return before;
}

export async function exportFlow({ page, origin, check, expectEqual, state }) {
  const folder = mkdtempSync(join(tmpdir(), 'korvanta-e2e-exports-'));
  const today = new Date();
  const month = { period_from: dateKey(new Date(today.getFullYear(), today.getMonth(), 1)), period_to: dateKey(today) };
  let stored;

  try {
    await check('exports: the period runs from the first of the month to today, and its preview is the back end\'s', async () => {
      state.accountingInvoice ??= await issueInvoiceWithPayment(page);
      await goTo(page, origin, '/buchhaltung');
      await page.getByRole('heading', { name: 'Buchhaltung', level: 1 }).waitFor();
      await page.locator('[data-test=csv-notice] strong', { hasText: 'kein DATEV-Importformat' }).waitFor();
      expectEqual(
        [await page.inputValue('input[name=period_from]'), await page.inputValue('input[name=period_to]')],
        [month.period_from, month.period_to],
        'default period',
      );
      await runPreview(page);
      const expected = await ipc(page, 'preview_export', { request: { ...month, include_payments: true, confirm_reexport: false } });
      expectEqual(
        await page.locator('[data-test=tile]').allInnerTexts(),
        [
          `Zeilen\n${expected.row_count}`,
          `Belege\n${expected.totals.document_count}`,
          `Belege brutto\n${money(expected.totals.documents_gross)}`,
          `Zahlungen (${expected.totals.payment_count})\n${money(expected.totals.payments_total)}`,
        ],
        'tiles',
      );
      expectEqual(expected.totals.payment_count >= 1 && expected.row_count >= 2, true, 'a document and a payment row');
      await page
        .locator('[data-test=export-warnings] li', { hasText: 'Keine Kontenzuordnung hinterlegt. Kontospalten bleiben leer.' })
        .waitFor();
      expectEqual(await createButton(page).isEnabled(), true, 'export allowed with warnings only');
    });

    await check('exports: a change of the period after the preview takes the preview away', async () => {
      await page.fill('input[name=period_from]', dateKey(new Date(today.getFullYear(), today.getMonth() - 1, 1)));
      await previewCard(page).waitFor({ state: 'detached' });
      await page.fill('input[name=period_from]', month.period_from);
      expectEqual(await previewCard(page).count(), 0, 'preview cards');
    });

    await check('exports: the export is stored, listed first and saved to a file with the stored hash', async () => {
      await runPreview(page);
      const target = join(folder, 'buchungen.csv');
      await answerDialog(page, target);
      await createButton(page).click();
      await toast(page, `Gespeichert: ${target}`);
      const history = await ipc(page, 'export_history');
      stored = history[0];
      await toast(page, `Export erstellt (${stored.row_count} Zeilen)`);
      expectEqual(sha256(target), stored.content_sha256, 'hash of the saved file');
      expectEqual([stored.request.period_from, stored.request.period_to, stored.reexport_of], [month.period_from, month.period_to, []], 'stored request');
      expectEqual(await previewCard(page).count(), 0, 'preview after the export');
      expectEqual(await historyRows(page).count(), history.length, 'history rows');
    });

    await check('exports: a re-export waits for its confirmation and is marked in the history', async () => {
      await runPreview(page);
      await page.locator('[data-test=export-warnings] li', { hasText: /^Belege wurden bereits exportiert \(\d+ earlier export\(s\)\)/ }).first().waitFor();
      expectEqual(await createButton(page).isDisabled(), true, 'export before the confirmation');
      await page.getByText('Ich bestätige, dass bereits exportierte Belege erneut exportiert werden.').click();
      expectEqual(await createButton(page).isEnabled(), true, 'export after the confirmation');
      await answerDialog(page, null);
      await createButton(page).click();
      await toast(page, 'Export erstellt');
      await historyRows(page).first().getByText('Erneuter Export').waitFor();
      const [again] = await ipc(page, 'export_history');
      expectEqual(again.reexport_of.includes(stored.id), true, 'the re-export names the first export');
    });

    await check('exports: an earlier export is saved again from the history, byte for byte', async () => {
      const history = await ipc(page, 'export_history');
      const index = history.findIndex((entry) => entry.id === stored.id);
      const target = join(folder, 'wieder.csv');
      await answerDialog(page, target);
      await historyRows(page).nth(index).getByRole('button', { name: 'Speichern' }).click();
      await toast(page, `Gespeichert: ${target}`);
      expectEqual(sha256(target), stored.content_sha256, 'hash of the file saved again');
    });

    await check('exports: a mapping without the revenue account makes the preview\'s missing account an error that blocks the export', async () => {
      const { invoice, taxCode } = state.accountingInvoice;
      const form = page.locator('[data-test=account-mapping]');
      await form.locator('input[name=receivables_account]').fill('1400');
      await form.locator('input[name=payment_bank_transfer]').fill('1200');
      await form.locator(`input[name=revenue_${taxCode}]`).fill('   ');
      await form.getByRole('button', { name: 'Kontenzuordnung speichern' }).click();
      await toast(page, 'Kontenzuordnung gespeichert');
      const mapping = await ipc(page, 'get_account_mapping');
      expectEqual(
        [mapping.mapping.receivables_account, mapping.mapping.revenue_account_by_tax_code, mapping.mapping.payment_account_by_method.bank_transfer],
        ['1400', {}, '1200'],
        'stored mapping',
      );
      await runPreview(page);
      await page
        .locator('[data-test=export-errors] li', { hasText: `Kein Erlöskonto für Steuerschlüssel „${taxCode}“ – ${invoice.document_number}` })
        .waitFor();
      expectEqual(await createButton(page).isDisabled(), true, 'export with errors');
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
