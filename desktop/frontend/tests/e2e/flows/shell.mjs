// What the frame shows above the views: toasts stay in sight above an open dialog.
import { goTo, openDialog } from './support.mjs';

// The colour on screen at one point, read back through the page's own image decoder.
async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x: Math.round(x), y: Math.round(y), width: 1, height: 1 } });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 1;
    canvas.height = 1;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return [...context.getImageData(0, 0, 1, 1).data];
  }, png.toString('base64'));
}

export async function shellFlow({ page, origin, check, expectEqual }) {
  await check('shell: a toast shown while a dialog is open stands above its backdrop', async () => {
    await goTo(page, origin, '/auftraege');
    await page.getByRole('button', { name: 'Auftrag', exact: true }).click();
    await openDialog(page).getByRole('heading', { name: 'Neuer Auftrag' }).waitFor();
    // An unexpected error is reported in a toast, whatever is open.
    await page.evaluate(() => window.dispatchEvent(new ErrorEvent('error', { message: 'probe' })));
    const shown = page.locator('.toast').filter({ hasText: 'Unerwarteter Fehler' });
    await shown.waitFor();
    // Hit testing passes through what a modal dialog makes inert, so the screen itself is read: a
    // point of the toast's white padding stays white, where the dialog's backdrop would dim it.
    const box = await shown.boundingBox();
    const pixel = await pixelAt(page, box.x + box.width / 2, box.y + 4);
    expectEqual(pixel, [255, 255, 255, 255], 'colour inside the toast');
    await page.keyboard.press('Escape');
    await page.locator('dialog[open]').waitFor({ state: 'detached' });
  });
}
