// Invoicing from the page: a draft from the priced case's saved calculation and one started from
// the invoice list, the editor (lines, a template, the parsing of what was typed, saving, closing
// the job, issuing), then the issued document (payment, reversal, cancellation, copy, discard);
// afterwards the drafts and documents the back end holds, read through /ipc/, against the page.
import { dateKey, goTo, ipc, openDialog, routeOf, toast, waitForRoute } from './support.mjs';

const lineRows = (page) => page.locator('table.draft-lines tbody tr');
const totals = (page) => page.locator('[data-test=totals]');
const headerButton = (page, name) => page.locator('main header').getByRole('button', { name, exact: true });

// The identifier the route ends with.
const lastStep = (page) => routeOf(page).split('/').pop();

// The German date the page prints for a date key.
const germanDate = (key) => key.split('-').reverse().join('.');

export async function invoiceFlow({ page, origin, check, expectEqual, state }) {
  const today = dateKey(new Date());
  let jobId;
  let jobDraftId;
  let listDraftId;

  await check('invoices: the billing tab makes a draft from the saved calculation', async () => {
    const jobs = await ipc(page, 'list_jobs', { status: null });
    jobId = jobs.find((job) => job.job_number === state.jobNumber).id;
    state.jobId = jobId;
    await goTo(page, origin, `/auftraege/${jobId}?tab=rechnungen`);
    await page.getByText('Noch keine Rechnung. „Rechnung aus Kalkulation“ erstellt einen Entwurf.').waitFor();
    await page.getByRole('button', { name: 'Rechnung aus Kalkulation' }).click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Rechnungsentwurf aus Kalkulation' }).waitFor();
    expectEqual(await dialog.locator('select[name=tax_code]').inputValue(), 'ust19', 'first tax code chosen');
    await dialog.getByRole('button', { name: 'Entwurf erstellen' }).click();
    await waitForRoute(page, /^\/rechnungen\/entwurf\/[^/]+$/);
    jobDraftId = lastStep(page);
    await page.getByRole('heading', { name: 'Rechnungsentwurf', level: 1 }).waitFor();
    const stored = await ipc(page, 'get_draft', { id: jobDraftId });
    expectEqual(stored.job_id, jobId, 'draft job');
    expectEqual(await lineRows(page).count(), stored.lines.length, 'rows for the calculation lines');
    expectEqual(stored.lines.every((line) => line.tax_code === 'ust19'), true, 'every line on the chosen tax code');
    // The job is only "Besichtigung": the editor offers to close it.
    await page
      .locator('[data-test=job-notice]')
      .getByText(`Auftrag ${state.jobNumber} ist noch „Besichtigung“.`, { exact: false })
      .waitFor();
  });

  await check('invoices: the job\'s billing tab lists its draft', async () => {
    await goTo(page, origin, `/auftraege/${jobId}?tab=rechnungen`);
    const rows = page.locator('[data-test=invoices] tbody tr');
    await rows.first().waitFor();
    expectEqual((await rows.allInnerTexts()).map((text) => text.split('\t')[0].trim()), ['Entwurf'], 'billing rows');
    await rows.first().click();
    await waitForRoute(page, new RegExp(`^/rechnungen/entwurf/${jobDraftId}$`));
  });

  await check('invoices: a line that cannot be read is marked, and neither saved nor previewed', async () => {
    await lineRows(page).first().waitFor();
    await totals(page).locator('dd').last().waitFor();
    const first = lineRows(page).first();
    await first.getByRole('textbox', { name: 'Menge' }).fill('1,12345');
    await page.getByText('Summen erscheinen, sobald alle Eingaben gültig sind.').waitFor();
    expectEqual(await first.getByRole('textbox', { name: 'Menge' }).getAttribute('class'), 'input text-right input-error', 'marked quantity');
    await headerButton(page, 'Speichern').click();
    await page.getByText('Bitte die rot markierten Eingaben korrigieren.').waitFor();
    const stored = await ipc(page, 'get_draft', { id: jobDraftId });
    expectEqual(stored.version, 1, 'draft version after the refused save');
  });

  let gross;
  await check('invoices: a template line and the payment terms are saved as typed', async () => {
    const first = lineRows(page).first();
    await first.getByRole('textbox', { name: 'Menge' }).fill('1,5');
    const before = await lineRows(page).count();
    await page.getByRole('combobox', { name: 'Position aus Vorlage einfügen' }).selectOption({ label: 'Anfahrt' });
    await lineRows(page).nth(before).waitFor();
    const added = lineRows(page).nth(before);
    expectEqual(await added.getByRole('textbox', { name: 'Einzelpreis netto' }).inputValue(), '0,80', 'template price');
    await added.getByRole('textbox', { name: 'Menge' }).fill('10,5');
    await added.getByRole('textbox', { name: 'Rabatt' }).fill('');
    await page.locator('input[name=payment_terms_days]').fill('0');
    await added.locator('[data-test=line-net]').getByText('8,40 €').waitFor();
    await headerButton(page, 'Speichern').click();
    await toast(page, 'Entwurf gespeichert');
    expectEqual(await headerButton(page, 'Speichern').isDisabled(), true, 'save once saved');
    const stored = await ipc(page, 'get_draft', { id: jobDraftId });
    const line = stored.lines[before];
    expectEqual(
      [stored.lines[0].quantity, line.description, line.quantity, line.unit, line.unit_price, line.discount_percent, stored.payment_terms_days],
      ['1.5', 'Anfahrt', '10.5', 'km', 80, '0', 0],
      'saved lines and terms',
    );
    gross = await totals(page).locator('dd').last().innerText();
  });

  await check('invoices: the job is closed from the editor\'s notice', async () => {
    await page.locator('[data-test=job-notice]').getByRole('button', { name: 'Auftrag abschließen' }).click();
    await toast(page, `Auftrag ${state.jobNumber} abgeschlossen`);
    await page.locator('[data-test=job-notice]').waitFor({ state: 'detached' });
    expectEqual((await ipc(page, 'get_job', { id: jobId })).status, 'abgeschlossen', 'job status');
  });

  let invoice;
  await check('invoices: issuing confirms today\'s date and the gross, then opens the document', async () => {
    await headerButton(page, 'Ausstellen').click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Rechnung ausstellen?' }).waitFor();
    await dialog.getByText(germanDate(today), { exact: true }).waitFor();
    await dialog.getByText(gross, { exact: true }).waitFor();
    await dialog.getByRole('button', { name: 'Verbindlich ausstellen' }).click();
    await waitForRoute(page, /^\/rechnungen\/beleg\/[^/]+$/);
    const documentId = lastStep(page);
    invoice = (await ipc(page, 'get_document', { id: documentId })).document;
    await toast(page, `Rechnung ${invoice.document_number} ausgestellt`);
    await page.getByRole('heading', { name: `Rechnung ${invoice.document_number}`, level: 1 }).waitFor();
    await page.locator('[data-test=integrity]').getByText('Unverändert seit Ausstellung').waitFor();
    expectEqual([invoice.snapshot.issue_date, invoice.snapshot.due_date], [today, today], 'issue and due date');
    state.invoiceId = documentId;
  });

  await check('invoices: the issued draft\'s route is replaced by its document\'s', async () => {
    await goTo(page, origin, `/rechnungen/entwurf/${jobDraftId}`);
    await waitForRoute(page, new RegExp(`^/rechnungen/beleg/${state.invoiceId}$`));
    await page.getByRole('heading', { name: `Rechnung ${invoice.document_number}`, level: 1 }).waitFor();
  });

  const balance = page.locator('[data-test=balance]');
  await check('invoices: a payment prefilled with what is open is refused until its amount reads, then recorded', async () => {
    await balance.getByRole('button', { name: 'Zahlung erfassen' }).click();
    const dialog = openDialog(page);
    const { balance: stored } = await ipc(page, 'get_document', { id: state.invoiceId });
    const outstanding = (stored.outstanding / 100).toFixed(2).replace('.', ',');
    expectEqual(await dialog.locator('input[name=amount]').inputValue(), outstanding, 'prefilled amount');
    expectEqual(await dialog.locator('input[name=received_on]').inputValue(), today, 'received today');
    await dialog.locator('input[name=amount]').fill('12,345');
    await dialog.getByRole('button', { name: 'Zahlung speichern' }).click();
    await dialog.getByText('Ungültiger Betrag').first().waitFor();
    await dialog.locator('input[name=amount]').fill('10,00');
    await dialog.locator('input[name=reference]').fill('Kontoauszug 7');
    await dialog.getByRole('button', { name: 'Zahlung speichern' }).click();
    await toast(page, 'Zahlung erfasst');
    await page.locator('[data-test=payments]').getByText('Kontoauszug 7').waitFor();
    await balance.locator('dd').nth(1).getByText('10,00 €').waitFor();
  });

  await check('invoices: a reversal with its reason leaves both entries and the payment open again', async () => {
    await page.locator('[data-test=payments]').getByRole('button', { name: 'Zahlung stornieren' }).click();
    const dialog = openDialog(page);
    await dialog.getByText('Es wird eine Gegenbuchung über \u221210,00 € erfasst.', { exact: false }).waitFor();
    await dialog.locator('input[name=reason]').fill('falsch erfasst');
    await dialog.getByRole('button', { name: 'Zahlung stornieren' }).click();
    await toast(page, 'Zahlung storniert');
    await page.locator('[data-test=payments]').getByText('\u221210,00 €').waitFor();
    await balance.locator('dd').nth(1).getByText('0,00 €').waitFor();
    expectEqual(await page.locator('[data-test=payments]').getByRole('button', { name: 'Zahlung stornieren' }).count(), 0, 'reversible payments');
  });

  await check('invoices: no reminder on the due date', async () => {
    const panel = page.locator('[data-test=reminders]');
    await panel.getByText('Noch keine Mahnungen.').waitFor();
    expectEqual(await panel.getByRole('button', { name: 'Zahlungserinnerung erstellen' }).isDisabled(), true, 'reminder on the due date');
    await panel.getByText(`Möglich ab dem Tag nach der Fälligkeit (${germanDate(today)}).`).waitFor();
  });

  await check('invoices: the job\'s billing tab lists the invoice, and its history the program\'s own step first', async () => {
    await goTo(page, origin, `/auftraege/${jobId}?tab=rechnungen`);
    const rows = page.locator('[data-test=invoices] tbody tr');
    await rows.first().waitFor();
    const cells = await rows.first().locator('td').allInnerTexts();
    expectEqual(
      [cells.length, cells[0], cells[1], cells[2], cells[3], cells[4]],
      [5, invoice.document_number, 'Rechnung', germanDate(today), 'Offen', gross],
      'invoice row',
    );
    const entries = page.locator('[data-test=history] li');
    const newest = await entries.evaluateAll((items) => items.slice(0, 2).map((item) => [...item.querySelectorAll('p')].map((line) => line.innerText)));
    expectEqual(
      newest.map(([action, when]) => [action, when.split(' · ').pop()]),
      [
        ['Status geändert: Abgerechnet', 'automatisch'],
        ['Status geändert: Abgeschlossen', 'Anna Muster'],
      ],
      'newest history entries',
    );
  });

  await check('invoices: the list has the drafts on their own tab, and a new draft for a customer', async () => {
    await goTo(page, origin, '/rechnungen');
    await page.locator('[data-test=documents] tbody tr').first().waitFor();
    const length = await page.evaluate(() => history.length);
    await page.getByRole('tab', { name: /^Entwürfe/ }).click();
    await waitForRoute(page, /^\/rechnungen\?tab=entwuerfe$/);
    await page.getByText('Keine offenen Entwürfe').waitFor();
    expectEqual(await page.evaluate(() => history.length), length, 'history entries after the tab switch');
    await page.getByRole('button', { name: 'Neue Rechnung' }).click();
    const dialog = openDialog(page);
    const jobs = await dialog.locator('select[name=job] option').allInnerTexts();
    expectEqual(jobs.some((text) => text.includes('Storniert')), false, 'no cancelled job offered');
    await dialog.locator('select[name=recipient]').selectOption({ label: 'Anna Beispiel' });
    await dialog.getByRole('button', { name: 'Entwurf anlegen' }).click();
    await waitForRoute(page, /^\/rechnungen\/entwurf\/[^/]+$/);
    listDraftId = lastStep(page);
    const stored = await ipc(page, 'get_draft', { id: listDraftId });
    expectEqual([stored.job_id, stored.service_date, stored.lines.length], [null, today, 0], 'new draft');
  });

  await check('invoices: a draft without a job is issued from its first typed line', async () => {
    const row = lineRows(page).first();
    await row.getByRole('textbox', { name: 'Beschreibung Position 1' }).fill('Ausbeulen Tür vorne rechts');
    await row.getByRole('textbox', { name: 'Einzelpreis netto' }).fill('1.234,56');
    await row.locator('[data-test=line-net]').getByText('1.234,56 €').waitFor();
    await headerButton(page, 'Ausstellen').click();
    await openDialog(page).getByRole('button', { name: 'Verbindlich ausstellen' }).click();
    await waitForRoute(page, /^\/rechnungen\/beleg\/[^/]+$/);
    const draft = await ipc(page, 'get_draft', { id: listDraftId });
    expectEqual([draft.status, draft.lines[0].unit_price], ['issued', 123456], 'issued draft');
    state.secondInvoiceId = draft.issued_document_id;
  });

  let cancellation;
  // The reason is shown as typed, never read as markup.
  const reason = 'Falscher Empfänger <b>fett</b>';
  await check('invoices: a cancellation of the invoice opens with its reason as text', async () => {
    await headerButton(page, 'Stornieren').click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Rechnung stornieren' }).waitFor();
    await dialog.locator('input[name=reason]').fill(reason);
    await dialog.getByRole('button', { name: 'Stornorechnung ausstellen' }).click();
    await waitForRoute(page, /^\/rechnungen\/beleg\/[^/]+$/);
    await page.waitForFunction((id) => !window.location.hash.endsWith(id), state.secondInvoiceId);
    const cancellationId = lastStep(page);
    cancellation = (await ipc(page, 'get_document', { id: cancellationId })).document;
    await toast(page, `Stornorechnung ${cancellation.document_number} ausgestellt`);
    const corrects = page.locator('[data-test=corrects]');
    await corrects.waitFor();
    const original = (await ipc(page, 'get_document', { id: state.secondInvoiceId })).document;
    expectEqual(
      await corrects.innerText(),
      `Storniert Rechnung ${original.document_number} vom ${germanDate(today)}. Grund: ${reason}`,
      'cancellation notice',
    );
    expectEqual(await corrects.locator('b').count(), 0, 'markup in the reason');
    await corrects.getByRole('link', { name: original.document_number }).click();
    await page.getByText('Diese Rechnung wurde storniert.').waitFor();
    expectEqual(await headerButton(page, 'Stornieren').count(), 0, 'cancel on a cancelled invoice');
  });

  let copyId;
  await check('invoices: the cancelled invoice is copied into a new draft, which is discarded', async () => {
    await headerButton(page, 'Als Entwurf kopieren').click();
    await toast(page, 'Neuer Entwurf aus Rechnung erstellt');
    await waitForRoute(page, /^\/rechnungen\/entwurf\/[^/]+$/);
    copyId = lastStep(page);
    await lineRows(page).first().waitFor();
    expectEqual(
      await lineRows(page).first().getByRole('textbox', { name: 'Beschreibung Position 1' }).inputValue(),
      'Ausbeulen Tür vorne rechts',
      'copied line',
    );
    await headerButton(page, 'Verwerfen').click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Entwurf verwerfen?' }).waitFor();
    await dialog.getByRole('button', { name: 'Verwerfen', exact: true }).click();
    await toast(page, 'Entwurf verworfen');
    await waitForRoute(page, /^\/rechnungen\?tab=entwuerfe$/);
    await page.getByText('Keine offenen Entwürfe').waitFor();
  });

  await check('invoices: the list shows the year\'s documents, none overdue on their due date', async () => {
    await page.getByRole('tab', { name: /^Ausgestellt/ }).click();
    const rows = page.locator('[data-test=documents] tbody tr');
    await rows.nth(2).waitFor();
    const numbers = await rows.locator('td:first-child').allInnerTexts();
    const listed = await ipc(page, 'list_documents', { from: `${today.slice(0, 4)}-01-01`, to: `${today.slice(0, 4)}-12-31` });
    expectEqual(numbers, listed.map((document) => document.document_number), 'document numbers');
    await page.getByText('Nur überfällige').click();
    await page.getByText(`Keine überfälligen Rechnungen in ${today.slice(0, 4)}`).waitFor();
    await page.getByText('Nur überfällige').click();
  });

  await check('invoices: the back end holds what the page showed', async () => {
    const drafts = await ipc(page, 'list_drafts');
    expectEqual(drafts, [], 'open drafts');
    const gone = await page.evaluate(async (id) => (await fetch('/ipc/get_draft', { method: 'POST', body: JSON.stringify({ id }) })).status, copyId);
    expectEqual(gone, 400, 'the discarded draft');
    const detail = await ipc(page, 'get_document', { id: state.invoiceId });
    expectEqual(
      detail.payments.map((payment) => [payment.amount, payment.reference, payment.reverses_payment_id !== null]),
      [
        [1000, 'Kontoauszug 7', false],
        [-1000, 'Kontoauszug 7', true],
      ],
      'payments',
    );
    expectEqual([detail.integrity_ok, detail.cancelled_by, detail.balance.paid], [true, null, 0], 'the first invoice');
    const second = await ipc(page, 'get_document', { id: state.secondInvoiceId });
    expectEqual(second.cancelled_by, cancellation.id, 'the second invoice cancelled');
    expectEqual(cancellation.snapshot.cancellation_reason, reason, 'reason stored as typed');
    const reminders = await ipc(page, 'invoice_reminders', { id: state.invoiceId });
    expectEqual([reminders.reminders.length, reminders.next_level], [0, 'reminder'], 'reminders');
  });
}
