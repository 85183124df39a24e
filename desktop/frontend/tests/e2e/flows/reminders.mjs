// The invoice due today, seen from the next day: the browser's clock is set a day on (it stays
// there for the rest of the run, so this flow comes last); the reminder offered then is previewed
// with the figures the back end computes for the same request, issued, and its letter opened; the
// next level is sent by e-mail with its letter.
import { readFileSync } from 'node:fs';
import { dateKey, goTo, ipc, openDialog, toast } from './support.mjs';

// The calendar date a number of days after a date key, counted in UTC as the page counts it.
function addDays(key, days) {
  const [year, month, day] = key.split('-').map(Number);
  return new Date(Date.UTC(year, month - 1, day + days)).toISOString().slice(0, 10);
}

const euros = (cents) => `${(cents / 100).toFixed(2).replace('.', ',').replace(/\B(?=(\d{3})+(?!\d))/g, '.')} €`;

export async function reminderFlow({ page, origin, check, expectEqual, smtp, state, reports }) {
  await check('reminders: the day after the due date the first reminder is previewed as the back end computes it', async () => {
    const { document: invoice, balance } = await ipc(page, 'get_document', { id: state.invoiceId });
    const tomorrow = addDays(invoice.snapshot.due_date, 1);
    const [year, month, day] = tomorrow.split('-').map(Number);
    await page.clock.setFixedTime(new Date(year, month - 1, day, 12));
    await goTo(page, origin, `/rechnungen/beleg/${state.invoiceId}`);
    expectEqual(await page.evaluate(() => new Date().getDate()), day, 'the page\'s day');
    expectEqual(dateKey(new Date(year, month - 1, day)), tomorrow, 'the day set');
    const panel = page.locator('[data-test=reminders]');
    const create = panel.getByRole('button', { name: 'Zahlungserinnerung erstellen' });
    await create.waitFor();
    expectEqual(await create.isDisabled(), false, 'reminder the day after');
    await create.click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: 'Zahlungserinnerung erstellen' }).waitFor();
    const { settings } = await ipc(page, 'get_reminder_settings');
    const level = settings.reminder;
    expectEqual(
      [await dialog.locator('input[name=reminder_date]').inputValue(), await dialog.locator('input[name=deadline]').inputValue()],
      [tomorrow, addDays(tomorrow, level.deadline_days)],
      'date and deadline',
    );
    const preview = dialog.locator('[data-test=reminder-preview]');
    await preview.waitFor();
    const computed = await ipc(page, 'preview_payment_reminder', {
      request: {
        invoice_id: state.invoiceId,
        level: 'reminder',
        reminder_date: tomorrow,
        deadline: addDays(tomorrow, level.deadline_days),
        fee: level.fee,
        text: level.text,
      },
    });
    expectEqual(computed.outstanding, balance.outstanding, 'outstanding computed');
    await preview.locator('dd').first().getByText(euros(computed.outstanding), { exact: true }).waitFor();
    await preview.locator('dd').last().getByText(euros(computed.total), { exact: true }).waitFor();
    state.reminderPreview = computed;
  });

  await check('reminders: the reminder is issued, its letter opened, and the next level offered', async () => {
    const dialog = openDialog(page);
    const mark = reports.mark();
    await dialog.getByRole('button', { name: 'Erstellen & PDF öffnen' }).click();
    await toast(page, 'Zahlungserinnerung erstellt');
    const [, opened] = await reports.next(/^korvanta-harness: open (.*)$/, mark);
    expectEqual(readFileSync(opened).subarray(0, 5).toString('latin1'), '%PDF-', 'the opened letter');
    const panel = page.locator('[data-test=reminders]');
    await panel.getByRole('button', { name: '1. Mahnung erstellen' }).waitFor();
    const overview = await ipc(page, 'invoice_reminders', { id: state.invoiceId });
    expectEqual(
      [overview.reminders.map((reminder) => [reminder.data.level, reminder.data.total]), overview.next_level],
      [[['reminder', state.reminderPreview.total]], 'first'],
      'stored reminders',
    );
    await panel.locator('li').getByText('Zahlungserinnerung', { exact: true }).waitFor();
    const letters = await ipc(page, 'list_case_documents', { jobId: state.jobId, includeArchived: false });
    expectEqual(
      letters.filter((document) => document.kind === 'reminder').map((document) => document.id),
      [overview.reminders[0].case_document_id],
      'the letter among the case documents',
    );
  });

  await check('reminders: the next level is created and sent by e-mail with its letter attached', async () => {
    const sentBefore = smtp.accepted().length;
    const panel = page.locator('[data-test=reminders]');
    await panel.getByRole('button', { name: '1. Mahnung erstellen' }).click();
    const dialog = openDialog(page);
    await dialog.getByRole('heading', { name: '1. Mahnung erstellen' }).waitFor();
    await dialog.locator('[data-test=reminder-preview]').waitFor();
    await dialog.getByRole('button', { name: 'Erstellen & senden' }).click();
    await toast(page, '1. Mahnung erstellt');
    const overview = await ipc(page, 'invoice_reminders', { id: state.invoiceId });
    expectEqual(overview.reminders.map((reminder) => reminder.data.level), ['reminder', 'first'], 'stored levels');
    const letter = (await ipc(page, 'list_case_documents', { jobId: state.jobId, includeArchived: false })).find(
      (document) => document.id === overview.reminders[1].case_document_id,
    );
    const email = openDialog(page);
    await email.locator('input[name=to]').waitFor();
    expectEqual(await email.locator('[data-test=attachment] span').allInnerTexts(), [letter.title, letter.file_name], 'attachment');
    await email.locator('input[name=to]').fill('kundin@example.de');
    await email.getByRole('button', { name: 'Senden' }).click();
    // The peer is another process: its answer may take a while on a loaded machine.
    await toast(page, 'E-Mail an kundin@example.de gesendet', { timeout: 90_000 });
    const received = smtp.accepted().slice(sentBefore);
    expectEqual(received.length, 1, 'messages received');
    expectEqual(received[0].message.includes(letter.file_name), true, `the letter ${letter.file_name} attached`);
    const sent = await ipc(page, 'list_sent_emails', { jobId: state.jobId });
    expectEqual(
      sent.some((message) => message.data.attachments.some((attachment) => attachment.file_name === letter.file_name)),
      true,
      'the letter in the sent-mail log',
    );
  });

  await check('reminders: the day after the due date the open invoice is the one overdue in the list', async () => {
    const { document: invoice } = await ipc(page, 'get_document', { id: state.invoiceId });
    await goTo(page, origin, '/rechnungen');
    await page.getByRole('combobox', { name: 'Jahr' }).selectOption(invoice.snapshot.issue_date.slice(0, 4));
    await page.locator('[data-test=documents] tbody tr').first().waitFor();
    await page.getByText('Nur überfällige').click();
    const rows = page.locator('[data-test=documents] tbody tr');
    await page.waitForFunction(() => document.querySelectorAll('[data-test=documents] tbody tr').length === 1);
    const number = await rows.first().locator('td').first().innerText();
    const badges = await rows.first().locator('.pill').allInnerTexts();
    expectEqual([number, badges], [invoice.document_number, ['Offen', 'Überfällig', '1. Mahnung']], 'overdue row');
  });
}
