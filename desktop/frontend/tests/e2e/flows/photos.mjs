// The photo tab of the job the case flow priced: an import onto a panel with a refused HEIC file,
// a cancelled import, the thumbnails, the viewer (caption, browsing, saving the original, hiding),
// then the back end's list and the saved copy against the page and the original. File dialogs are
// answered through the harness's dialog queue.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { png } from './images.mjs';
import { answerDialog, goTo, ipc, openDialog, toast } from './support.mjs';

// What an iPhone writes: an ISO media box naming the HEIC brand.
const HEIC = Buffer.concat([Buffer.from([0, 0, 0, 0x18]), Buffer.from('ftypheic\0\0\0\0mif1heic', 'latin1')]);

const tiles = (page) => page.locator('[data-test=photo-tile]');
const photoTab = (page) => page.getByRole('tab', { name: /^Fotos/ });
const viewerTitle = (page) => openDialog(page).locator('h2').first();

export async function photoFlow({ page, origin, check, expectEqual, state }) {
  const folder = mkdtempSync(join(tmpdir(), 'korvanta-e2e-photos-'));
  const files = {
    red: join(folder, 'delle-rot.png'),
    blue: join(folder, 'delle-blau.png'),
    heic: join(folder, 'IMG_0001.heic'),
    copy: join(folder, 'kopie.png'),
  };
  writeFileSync(files.red, png(4, 3, [200, 30, 30]));
  writeFileSync(files.blue, png(3, 2, [30, 30, 200]));
  writeFileSync(files.heic, HEIC);
  let jobId;

  try {
    await check('photos: the tab starts empty and offers the calculation\'s panel first', async () => {
      const jobs = await ipc(page, 'list_jobs', { status: null });
      jobId = jobs.find((job) => job.job_number === state.jobNumber).id;
      await goTo(page, origin, `/auftraege/${jobId}?tab=fotos`);
      await page.getByText('Keine Fotos vorhanden').waitFor();
      const options = await page.locator('select[name=import_panel] option').allInnerTexts();
      expectEqual(options.slice(0, 2), ['– kein Bauteil –', 'Motorhaube'], 'first panel choices');
    });

    await check('photos: two images are imported onto the panel and the HEIC file is refused', async () => {
      await page.locator('select[name=import_panel]').selectOption('motorhaube');
      await answerDialog(page, [files.red, files.blue, files.heic]);
      await page.getByRole('button', { name: 'Fotos hinzufügen …' }).first().click();
      await toast(page, '2 Fotos hinzugefügt');
      await page
        .getByRole('alert')
        .getByText('IMG_0001.heic: HEIC-Fotos (iPhone) werden noch nicht unterstützt. Bitte als JPEG exportieren.')
        .waitFor();
      await page.getByRole('heading', { name: 'Motorhaube (2)' }).waitFor();
      expectEqual(await page.locator('select[name=import_panel]').inputValue(), 'motorhaube', 'panel kept chosen');
      await photoTab(page).locator('.pill', { hasText: '2' }).waitFor();
    });

    await check('photos: each tile shows a decoded thumbnail', async () => {
      const images = page.locator('[data-test=photo-tile] img');
      await page.waitForFunction(
        () =>
          [...document.querySelectorAll('[data-test=photo-tile] img')].filter(
            (img) => img.complete && img.naturalWidth > 0 && img.src.startsWith('blob:'),
          ).length === 2,
      );
      expectEqual(await images.count(), 2, 'thumbnails');
    });

    await check('photos: a cancelled import changes nothing and clears the refusal', async () => {
      await answerDialog(page, null);
      await page.getByRole('button', { name: 'Fotos hinzufügen …' }).click();
      await page.getByRole('alert').filter({ hasText: 'IMG_0001.heic' }).waitFor({ state: 'detached' });
      expectEqual(await tiles(page).count(), 2, 'tiles after the cancel');
    });

    let names;
    await check('photos: the viewer saves a trimmed caption and browses round in list order', async () => {
      names = await tiles(page).allInnerTexts();
      await tiles(page).first().click();
      await viewerTitle(page).getByText(names[0], { exact: true }).waitFor();
      const meta = await openDialog(page).locator('[data-test=photo-meta]').innerText();
      expectEqual(meta.startsWith(`${names[0]} · 0 KB · hinzugefügt `), true, `meta line "${meta}"`);
      const save = openDialog(page).getByRole('button', { name: 'Speichern', exact: true });
      await openDialog(page).locator('input[name=caption]').fill('   ');
      expectEqual(await save.isDisabled(), true, 'save for a caption of spaces');
      await openDialog(page).locator('input[name=caption]').fill('  Delle links  ');
      // The arrow keys belong to the caption while it has the focus.
      await page.keyboard.press('ArrowRight');
      await viewerTitle(page).getByText(names[0], { exact: true }).waitFor();
      await save.click();
      await toast(page, 'Foto gespeichert');
      await viewerTitle(page).getByText('Delle links', { exact: true }).waitFor();
      expectEqual(await save.isDisabled(), true, 'save once saved');
      await openDialog(page).getByRole('button', { name: 'Nächstes Foto' }).click();
      await viewerTitle(page).getByText(names[1], { exact: true }).waitFor();
      await page.keyboard.press('ArrowRight');
      await viewerTitle(page).getByText('Delle links', { exact: true }).waitFor();
      await page.keyboard.press('ArrowLeft');
      await viewerTitle(page).getByText(names[1], { exact: true }).waitFor();
    });

    await check('photos: the original is saved where the user chose, byte for byte', async () => {
      await answerDialog(page, files.copy);
      await openDialog(page).getByRole('button', { name: 'Original speichern …' }).click();
      await toast(page, `Gespeichert: ${files.copy}`);
      const original = names[1] === 'delle-rot.png' ? files.red : files.blue;
      expectEqual(readFileSync(files.copy).equals(readFileSync(original)), true, 'copy equals the original');
    });

    await check('photos: hiding closes the viewer and the photo shows only among the hidden', async () => {
      await openDialog(page).getByRole('button', { name: 'Ausblenden' }).click();
      await toast(page, 'Foto ausgeblendet');
      await page.locator('dialog[open]').waitFor({ state: 'detached' });
      await page.getByRole('heading', { name: 'Motorhaube (1)' }).waitFor();
      await photoTab(page).locator('.pill', { hasText: '1' }).waitFor();
      await page.getByText('Ausgeblendete anzeigen').click();
      await page.getByRole('heading', { name: 'Motorhaube (2)' }).waitFor();
      expectEqual(await page.locator('[data-test=photo-tile].opacity-50').innerText(), names[1], 'the hidden tile');
    });

    await check('photos: the back end holds what the page showed', async () => {
      const stored = await ipc(page, 'list_photos', { jobId, includeArchived: true });
      expectEqual(
        stored.map((photo) => [photo.original_name, photo.caption, photo.panel, photo.archived_at !== null]),
        [
          [names[0], 'Delle links', 'motorhaube', false],
          [names[1], null, 'motorhaube', true],
        ],
        'stored photos',
      );
      const shown = await ipc(page, 'list_photos', { jobId, includeArchived: false });
      expectEqual(shown.map((photo) => photo.caption), ['Delle links'], 'photos still shown');
      expectEqual(await tiles(page).allInnerTexts(), ['Delle links', names[1]], 'tiles in list order');
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
