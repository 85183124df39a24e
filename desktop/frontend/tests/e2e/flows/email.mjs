// The e-mail dialog: the invoice sent from its document view with a second document of the job,
// to addresses typed with every kind of separator, over STARTTLS to the aiosmtpd peer the
// settings flow set up as the account; then what the peer received, the sent-mail log read
// through /ipc/ and the document tab's list against what was typed.
import { goTo, ipc, openDialog, toast } from './support.mjs';

// The header of a message as received, its folded lines joined.
function header(message, name) {
  const head = message.split(/\r?\n\r?\n/)[0].replace(/\r?\n[ \t]+/g, ' ');
  const line = head.split(/\r?\n/).find((text) => text.toLowerCase().startsWith(`${name.toLowerCase()}:`));
  return line?.slice(name.length + 1).trim() ?? null;
}

export async function emailFlow({ page, origin, check, expectEqual, smtp, state }) {
  const to = ['kundin@example.de', 'buero@example.de', 'chef@example.de'];
  const subject = 'Ihre Rechnung zum Auftrag';
  let jobId;
  let sentBefore;

  await check('e-mail: the invoice is sent with a second document to every address typed', async () => {
    const jobs = await ipc(page, 'list_jobs', { status: null });
    jobId = jobs.find((job) => job.job_number === state.jobNumber).id;
    sentBefore = smtp.accepted().length;
    await goTo(page, origin, `/rechnungen/beleg/${state.invoiceId}`);
    await page.locator('main header').getByRole('button', { name: 'Per E-Mail senden' }).click();
    const dialog = openDialog(page);
    await dialog.locator('input[name=to]').waitFor();
    expectEqual(await dialog.locator('input[name=cc]').inputValue(), '', 'cc at first');
    const invoicePdf = (await ipc(page, 'list_case_documents', { jobId, includeArchived: false })).find(
      (document) => document.issued_document_id === state.invoiceId,
    );
    const attachment = await dialog.locator('[data-test=attachment] span').allInnerTexts();
    expectEqual(attachment, [invoicePdf.title, invoicePdf.file_name], 'attachment');
    const { document: invoice } = await ipc(page, 'get_document', { id: state.invoiceId });
    const proposed = await dialog.locator('input[name=subject]').inputValue();
    expectEqual(proposed.includes(invoice.document_number), true, `proposed subject "${proposed}"`);
    await dialog.locator('input[name=to]').fill(` ${to[0]},;${to[1]}\n ; ${to[2]} ,`);
    await dialog.locator('input[name=subject]').fill(subject);
    await dialog.locator('textarea[name=body]').fill('Guten Tag,\nanbei die Rechnung.\n');
    await dialog.locator('[data-test=more-documents] summary').click();
    const more = dialog.locator('[data-test=more-documents] label').first();
    const extraTitle = (await more.innerText()).split('\n')[0].trim();
    await more.click();
    await dialog.getByRole('button', { name: 'Senden' }).click();
    // The peer is another process: its answer may take a while on a loaded machine.
    await toast(page, `E-Mail an ${to.join(', ')} gesendet`, { timeout: 90_000 });
    await dialog.waitFor({ state: 'detached' });
    state.extraTitle = extraTitle;
  });

  await check('e-mail: the server received the message as typed', async () => {
    const received = smtp.accepted().slice(sentBefore);
    expectEqual(received.length, 1, 'messages received');
    const [{ envelope, message }] = received;
    expectEqual(envelope.rcpt_tos.slice(0, 3), to, 'recipients');
    expectEqual(header(message, 'Subject'), subject, 'subject');
    expectEqual(message.includes('anbei die Rechnung.'), true, 'body text');
    expectEqual((message.match(/filename="?[^";\r\n]+\.pdf/g) ?? []).length, 2, 'attached PDFs');
  });

  await check('e-mail: the sent-mail log and the document tab show what was sent', async () => {
    const sent = await ipc(page, 'list_sent_emails', { jobId });
    expectEqual(sent.length, 1, 'logged messages');
    const [logged] = sent;
    expectEqual([logged.data.to, logged.data.cc, logged.data.subject], [to, [], subject], 'logged message');
    expectEqual(logged.data.attachments.length, 2, 'logged attachments');
    await goTo(page, origin, `/auftraege/${jobId}?tab=dokumente`);
    const row = page.locator('[data-test=sent-emails] tbody tr');
    await row.first().waitFor();
    const cells = await row.first().locator('td').allInnerTexts();
    expectEqual(
      [cells[1], cells[2], cells[3]],
      [to.join(', '), subject, logged.data.attachments.map((attachment) => attachment.file_name).join(', ')],
      'sent-mail row',
    );
  });
}
