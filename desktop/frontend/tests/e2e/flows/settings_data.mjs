// The settings that move files: the logo chosen and previewed, the export of all data, a backup
// with its counts, a restore refused for a backup changed afterwards, a restore left with Escape,
// and a real one that takes back a change made since. File and folder dialogs are answered
// through the harness's dialog queue.
import { appendFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { png } from './images.mjs';
import { answerDialog, goTo, ipc, openDialog, toast } from './support.mjs';

const tab = (page, name) => page.getByRole('tab', { name, exact: true });

// The counts line as the page prints it from a manifest's record counts.
const LABELS = [
  ['customer', 'Kunden'],
  ['vehicle', 'Fahrzeuge'],
  ['job', 'Aufträge'],
  ['issued_document', 'Belege'],
  ['payment', 'Zahlungen'],
  ['accounting_export', 'Exporte'],
  ['attachment', 'Fotos'],
];
const countsLine = (counts) => LABELS.map(([table, label]) => `${label}: ${counts[table] ?? 0} ·`).join(' ');

// Whether an object URL still serves its bytes.
const alive = (page, url) =>
  page.evaluate((href) => fetch(href).then(() => true, () => false), url);

export async function settingsDataFlow({ page, origin, check, expectEqual }) {
  const folder = mkdtempSync(join(tmpdir(), 'korvanta-e2e-data-'));
  const files = { logo: join(folder, 'logo.png'), export: join(folder, 'export.json') };
  writeFileSync(files.logo, png(6, 2, [20, 90, 160]));

  try {
    await check('settings: a chosen logo is stored, previewed, and its preview released with the tab', async () => {
      await goTo(page, origin, '/einstellungen?tab=firma');
      const section = page.locator('[data-test=logo]');
      await section.getByText('Kein Logo').waitFor();
      await answerDialog(page, files.logo);
      await section.getByRole('button', { name: 'Logo auswählen …' }).click();
      await toast(page, 'Logo gespeichert');
      const image = section.locator('img');
      await page.waitForFunction(() => {
        const img = document.querySelector('[data-test=logo] img');
        return img !== null && img.complete && img.naturalWidth === 6;
      });
      const url = await image.getAttribute('src');
      const { settings } = await ipc(page, 'get_document_settings');
      expectEqual(settings.logo.media_type, 'image/png', 'stored logo type');
      await tab(page, 'Allgemein').click();
      await page.locator('[data-test=logo]').waitFor({ state: 'detached' });
      expectEqual(await alive(page, url), false, 'preview after leaving the tab');
    });

    await check('settings: all data is exported to the file chosen', async () => {
      await answerDialog(page, files.export);
      await page.getByRole('button', { name: 'Alle Daten exportieren …' }).click();
      await toast(page, `Daten exportiert: ${files.export}`);
      const exported = JSON.parse(readFileSync(files.export, 'utf8'));
      const customers = await ipc(page, 'list_customers', { search: '', includeArchived: true });
      expectEqual(exported.format, 'korvanta-export', 'format');
      expectEqual(
        exported.tables.customer.map((row) => row.id).sort(),
        customers.map((customer) => customer.id).sort(),
        'exported customers',
      );
    });

    const backups = [];
    // Each backup into a folder of its own, through the dialog queue; answers the page's result.
    async function backUp() {
      const parent = mkdtempSync(join(folder, 'backup-'));
      await answerDialog(page, parent);
      await page.getByRole('button', { name: 'Sicherung erstellen …' }).click();
      await toast(page, 'Datensicherung erstellt und geprüft');
      const result = page.locator('[data-test=backup-result]');
      await result.getByText(parent, { exact: false }).waitFor();
      const directory = (await result.locator('p.break-all').innerText()).trim();
      backups.push(directory);
      return { directory, counts: await result.locator('[data-test=backup-counts]').innerText() };
    }

    await check('settings: a backup is written and verified, with the counts of its manifest', async () => {
      await tab(page, 'Datensicherung').click();
      const { directory, counts } = await backUp();
      const manifest = JSON.parse(readFileSync(join(directory, 'manifest.json'), 'utf8'));
      expectEqual(counts, countsLine(manifest.record_counts), 'counts line');
      const customers = await ipc(page, 'list_customers', { search: '', includeArchived: true });
      expectEqual(manifest.record_counts.customer, customers.length, 'customers counted');
    });

    await check('settings: a backup changed after it was written is refused before any question', async () => {
      appendFileSync(join(backups[0], 'korvanta.db'), 'x');
      await answerDialog(page, backups[0]);
      await page.getByRole('button', { name: 'Sicherung auswählen …' }).click();
      const banner = page.getByRole('alert').first();
      await banner.waitFor();
      expectEqual(await banner.innerText(), 'Datensicherung: backup error: korvanta.db does not match its checksum', 'refusal');
      expectEqual(await openDialog(page).count(), 0, 'dialogs open');
    });

    await check('settings: leaving the restore question with Escape forgets the chosen backup', async () => {
      const { directory } = await backUp();
      await answerDialog(page, directory);
      await page.getByRole('button', { name: 'Sicherung auswählen …' }).click();
      const dialog = openDialog(page);
      await dialog.getByRole('heading', { name: 'Diese Sicherung wiederherstellen?' }).waitFor();
      await dialog.locator('[data-test=restore-facts]').getByText('Muster Dellentechnik').waitFor();
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      const answer = await page.evaluate(async () => {
        const response = await fetch('/ipc/confirm_restore', { method: 'POST', body: '{}' });
        return [response.status, (await response.json()).code];
      });
      expectEqual(answer, [400, 'no_backup_selected'], 'confirming after the Escape');
    });

    await check('settings: a restore takes back what changed since its backup, and the page starts anew', async () => {
      const employee = await ipc(page, 'create_employee', {
        opId: crypto.randomUUID(),
        data: { first_name: null, last_name: 'Nach der Sicherung', role: null, email: null, phone: null, notes: null },
      });
      await answerDialog(page, backups[1]);
      await page.getByRole('button', { name: 'Sicherung auswählen …' }).click();
      const dialog = openDialog(page);
      await dialog.getByRole('heading', { name: 'Diese Sicherung wiederherstellen?' }).waitFor();
      // The page reloads 1.2 s after the answer: both toasts are watched for from before the click
      // and read in the same step that finds them.
      const toasts = page.evaluate(() => {
        window.beforeRestore = true;
        return new Promise((resolve, reject) => {
          const giveUp = setTimeout(() => reject(new Error('no toasts of the restore')), 30_000);
          const timer = setInterval(() => {
            const texts = [...document.querySelectorAll('.toast')].map((toast) => toast.textContent.replace(/\s+/g, ' ').trim());
            const kept = texts.find((text) => text.startsWith('Bisherige Datenbank aufbewahrt: '));
            if (!kept || !texts.includes('Datensicherung wiederhergestellt')) return;
            clearInterval(timer);
            clearTimeout(giveUp);
            resolve(kept);
          }, 20);
        });
      });
      await dialog.getByRole('button', { name: 'Wiederherstellen' }).click();
      const previous = (await toasts).replace(/^Bisherige Datenbank aufbewahrt: /, '');
      await page.waitForFunction(() => window.beforeRestore === undefined);
      await page.getByRole('tab', { name: 'Datensicherung', selected: true }).waitFor();
      expectEqual(existsSync(previous), true, `the previous database at ${previous}`);
      const found = await ipc(page, 'list_employees', { search: 'Nach der Sicherung', includeArchived: true });
      expectEqual(found.map((one) => one.id), [], `employee ${employee.id} after the restore`);
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
