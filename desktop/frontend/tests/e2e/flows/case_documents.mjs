// The document tab: the creation tiles of a job with nothing to print from, then on the priced and
// invoiced job a repair order (the harness reports the file it would open), an estimate with its
// tax code and note, an upload through the dialog queue saved back out, hiding it, and the
// invoice's PDF archived; afterwards the back
// end's list against the page, and the saved and opened files against what went in.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { answerDialog, goTo, ipc, openDialog, toast } from './support.mjs';

const OPENED = /^korvanta-harness: open (.*)$/;

// The smallest file a PDF viewer takes: one empty page.
function pdf() {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>',
  ];
  let body = '%PDF-1.4\n';
  const offsets = objects.map((object, index) => {
    const offset = body.length;
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
    return offset;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  body += offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, 'latin1');
}

const rows = (page) => page.locator('[data-test=case-documents] tbody tr');
const row = (page, title) => rows(page).filter({ hasText: title });

export async function caseDocumentFlow({ page, origin, check, expectEqual, state, reports }) {
  const folder = mkdtempSync(join(tmpdir(), 'korvanta-e2e-documents-'));
  const files = { upload: join(folder, 'Gutachten Allianz.pdf'), copy: join(folder, 'kopie.pdf') };
  writeFileSync(files.upload, pdf());
  let jobId;

  try {
    await check('documents: a job without calculation or photos offers those two tiles with the reason', async () => {
      const jobs = await ipc(page, 'list_jobs', { status: null });
      jobId = jobs.find((job) => job.job_number === state.jobNumber).id;
      const other = jobs.find((job) => job.job_number !== state.jobNumber && job.status !== 'storniert');
      await goTo(page, origin, `/auftraege/${other.id}?tab=dokumente`);
      await page.getByText('Keine Dokumente vorhanden').waitFor();
      const tiles = page.locator('.doc-tile');
      const shown = await tiles.evaluateAll((buttons) =>
        buttons.map((button) => [button.dataset.kind, button.disabled, button.title, button.innerText.split('\n').pop()]),
      );
      expectEqual(
        shown,
        [
          ['estimate', true, 'Erst Kalkulation speichern', 'Erst Kalkulation speichern'],
          ['repair_order', false, '', 'Fahrzeug, Schaden, Termine – zur Unterschrift'],
          ['photo_report', true, 'Noch keine Fotos', 'Noch keine Fotos'],
          ['handover', false, '', 'Fahrzeugannahme: km-Stand, Zubehör, Vorschäden'],
          ['acceptance', false, '', 'Fahrzeugrückgabe: Anmerkungen, Unterschriften'],
        ],
        'tiles',
      );
    });

    let repairOrder;
    await check('documents: a repair order is made, opened as a PDF and listed', async () => {
      await goTo(page, origin, `/auftraege/${jobId}?tab=dokumente`);
      await page.getByText('Keine Dokumente vorhanden').waitFor();
      const mark = reports.mark();
      await page.locator('.doc-tile[data-kind=repair_order]').click();
      await toast(page, 'Reparaturauftrag erstellt');
      const [, opened] = await reports.next(OPENED, mark);
      expectEqual(readFileSync(opened).subarray(0, 5).toString('latin1'), '%PDF-', 'the opened file');
      [repairOrder] = await ipc(page, 'list_case_documents', { jobId, includeArchived: false });
      await row(page, repairOrder.title).waitFor();
    });

    await check('documents: an estimate is made from the saved calculation with the tax code and note chosen', async () => {
      await page.locator('.doc-tile[data-kind=estimate]').click();
      const dialog = openDialog(page);
      await dialog.getByRole('heading', { name: 'Kostenvoranschlag erstellen' }).waitFor();
      await dialog.locator('select[name=tax_code]').selectOption('ust7');
      await dialog.locator('textarea[name=estimate_note]').fill('Gültig 30 Tage');
      const mark = reports.mark();
      await dialog.getByRole('button', { name: 'Erstellen und öffnen' }).click();
      await toast(page, 'Kostenvoranschlag erstellt');
      await reports.next(OPENED, mark);
      const stored = await ipc(page, 'list_case_documents', { jobId, includeArchived: false });
      const estimate = stored.find((document) => document.kind === 'estimate');
      await row(page, estimate.title).waitFor();
    });

    await check('documents: an upload is listed under its name and saved back byte for byte', async () => {
      await answerDialog(page, files.upload);
      await page.getByRole('button', { name: 'Datei hochladen …' }).click();
      await toast(page, '„Gutachten Allianz“ hinzugefügt');
      const upload = row(page, 'Gutachten Allianz');
      await upload.getByText('Gutachten Allianz.pdf', { exact: true }).waitFor();
      // A file of a few hundred bytes is not shown as nothing.
      expectEqual(await upload.locator('td.num').innerText(), '1 KB', 'size');
      await answerDialog(page, files.copy);
      const mark = reports.mark();
      await upload.getByRole('button', { name: 'Speichern unter …' }).click();
      // The dialog's report first: a click the page did not act on then fails as such.
      await reports.next(/^korvanta-harness: dialog \{"kind":"save"/, mark);
      await toast(page, `Gespeichert: ${files.copy}`);
      expectEqual(readFileSync(files.copy).equals(readFileSync(files.upload)), true, 'saved copy equals the upload');
    });

    await check('documents: a hidden upload shows only among the hidden, without its e-mail button', async () => {
      await row(page, 'Gutachten Allianz').getByRole('button', { name: 'Ausblenden' }).click();
      await toast(page, 'Ausgeblendet');
      await row(page, 'Gutachten Allianz').waitFor({ state: 'detached' });
      await page.getByText('Ausgeblendete anzeigen').click();
      const hidden = row(page, 'Gutachten Allianz');
      await hidden.waitFor();
      expectEqual(await hidden.getAttribute('class'), 'opacity-50', 'hidden row');
      expectEqual(await hidden.getByRole('button', { name: 'E-Mail senden' }).isDisabled(), true, 'e-mail for a hidden row');
      await hidden.getByRole('button', { name: 'Wieder einblenden' }).waitFor();
      await page.getByText('Ausgeblendete anzeigen').click();
      await row(page, 'Gutachten Allianz').waitFor({ state: 'detached' });
    });

    let archived;
    await check('documents: the invoice\'s PDF is archived once, immutable and not to be hidden', async () => {
      const { document: invoice } = await ipc(page, 'get_document', { id: state.invoiceId });
      const offer = page.locator('[data-test=archive-invoices]');
      const mark = reports.mark();
      await offer.getByRole('button', { name: new RegExp(`^Rechnung ${invoice.document_number} \\(`) }).click();
      await toast(page, `PDF für ${invoice.document_number} archiviert`);
      await reports.next(OPENED, mark);
      await offer.waitFor({ state: 'detached' });
      archived = (await ipc(page, 'list_case_documents', { jobId, includeArchived: false })).find(
        (document) => document.issued_document_id === state.invoiceId,
      );
      const shown = row(page, archived.title);
      await shown.getByText('archiviert, unveränderlich').waitFor();
      expectEqual(await shown.getByRole('button', { name: 'Ausblenden' }).count(), 0, 'hide button of the invoice PDF');
    });

    await check('documents: the back end holds what the page showed', async () => {
      const stored = await ipc(page, 'list_case_documents', { jobId, includeArchived: true });
      expectEqual(
        stored.map((document) => [document.kind, document.archived_at !== null]).sort(),
        [
          ['estimate', false],
          ['invoice', false],
          ['repair_order', false],
          ['upload', true],
        ],
        'stored documents',
      );
      expectEqual(
        stored.filter((document) => document.kind !== 'estimate').map((document) => document.file_name).sort(),
        [archived.file_name, 'Gutachten Allianz.pdf', repairOrder.file_name].sort(),
        'file names',
      );
      const titles = await rows(page).locator('td:nth-child(2) > button').allInnerTexts();
      const listed = await ipc(page, 'list_case_documents', { jobId, includeArchived: false });
      expectEqual(titles, listed.map((document) => document.title), 'rows in list order');
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
