// The look of a few representative elements, as Chromium computes it, against the recorded
// styles in look.json: a button, a card, a table row, a badge and a dialog, each with the parts
// that carry its look. Run with --record-look to write the file again after an intended change.
import { readFileSync, writeFileSync } from 'node:fs';
import { goTo, openDialog } from './support.mjs';

const RECORD = new URL('../look.json', import.meta.url);

// Properties that make the look; sizes only where the style fixes them, not the content.
const LOOK = [
  'display', 'position', 'box-sizing',
  'margin-top', 'margin-right', 'margin-bottom', 'margin-left',
  'padding-top', 'padding-right', 'padding-bottom', 'padding-left',
  'border-top-width', 'border-right-width', 'border-bottom-width', 'border-left-width',
  'border-top-style', 'border-right-style', 'border-bottom-style', 'border-left-style',
  'border-top-color', 'border-right-color', 'border-bottom-color', 'border-left-color',
  'border-top-left-radius', 'border-top-right-radius', 'border-bottom-right-radius', 'border-bottom-left-radius',
  'background-color', 'color', 'opacity', 'box-shadow', 'cursor',
  'font-family', 'font-size', 'font-weight', 'line-height', 'letter-spacing', 'text-transform',
  'text-align', 'white-space', 'vertical-align', 'font-variant-numeric',
  'flex-direction', 'flex-wrap', 'flex-shrink', 'align-items', 'justify-content', 'row-gap', 'column-gap',
  'overflow-x', 'overflow-y', 'max-width', 'max-height',
  'transition-property', 'transition-duration', 'transition-timing-function',
];
const SIZED = [...LOOK, 'width', 'height'];
const HEIGHT = [...LOOK, 'height'];

// name → [selector inside its scope, the properties to read]
const LIST_PAGE = {
  'page title': ['main h1', LOOK],
  'page header': ['main header', LOOK],
  'primary button': ['main header .btn-primary', HEIGHT],
  'button icon': ['main header .btn-primary svg', SIZED],
  card: ['main .card', LOOK],
  'table header cell': ['main .table thead th', LOOK],
  'table row': ['main .table tbody tr.clickable', LOOK],
  'table cell': ['main .table tbody tr.clickable td', LOOK],
  badge: ['main .table tbody .pill', LOOK],
};
const DIALOG = {
  dialog: ['dialog[open]', SIZED],
  'dialog header': ['dialog[open] header', LOOK],
  'dialog title': ['dialog[open] h2', LOOK],
  'dialog close button': ['dialog[open] header .btn', HEIGHT],
  'dialog body': ['dialog[open] > div', LOOK],
  'dialog form': ['dialog[open] form', LOOK],
  'field label': ['dialog[open] form .label', LOOK],
  'text input': ['dialog[open] form input.input', HEIGHT],
  'dialog footer': ['dialog[open] footer', LOOK],
  'dialog button': ['dialog[open] footer .btn:not(.btn-primary)', HEIGHT],
};

async function read(page, elements) {
  const styles = {};
  for (const [name, [selector, properties]] of Object.entries(elements)) {
    styles[name] = await page.locator(selector).first().evaluate((element, names) => {
      const computed = getComputedStyle(element);
      return Object.fromEntries(names.map((property) => [property, computed.getPropertyValue(property)]));
    }, properties);
  }
  return styles;
}

function differences(recorded, actual) {
  const lines = [];
  for (const [name, properties] of Object.entries(recorded)) {
    for (const [property, value] of Object.entries(properties)) {
      const now = actual[name]?.[property];
      if (now !== value) lines.push(`${name} ${property}: ${value} became ${now}`);
    }
  }
  return lines;
}

// The styles of the list page and of the job dialog.
async function readLook(page, origin) {
  const actual = {};
  await goTo(page, origin, '/auftraege');
  await page.locator('main .table tbody tr.clickable').first().waitFor();
  // Nothing under the pointer: hover colours stay out of the reading.
  await page.mouse.move(0, 0);
  Object.assign(actual, await read(page, LIST_PAGE));
  await page.getByRole('button', { name: 'Auftrag', exact: true }).click();
  await openDialog(page).getByRole('heading', { name: 'Neuer Auftrag' }).waitFor();
  await page.mouse.move(0, 0);
  Object.assign(actual, await read(page, DIALOG));
  await page.keyboard.press('Escape');
  await page.locator('dialog[open]').waitFor({ state: 'detached' });
  return actual;
}

export async function lookFlow({ page, origin, check, record }) {
  const actual = {};

  await check('look: the list page and the job dialog are read in Chromium', async () => {
    // Read in the window's default size, where it was recorded: a dialog's margins and height
    // follow the size of the window, not the look.
    const viewport = page.viewportSize();
    await page.setViewportSize({ width: 1320, height: 860 });
    try {
      Object.assign(actual, await readLook(page, origin));
    } finally {
      await page.setViewportSize(viewport);
    }
  });

  if (record) {
    writeFileSync(RECORD, `${JSON.stringify(actual, null, 2)}\n`);
    console.log(`look recorded in ${RECORD.pathname}`);
    return;
  }

  await check('look: every recorded style of the representative elements is unchanged', async () => {
    const recorded = JSON.parse(readFileSync(RECORD, 'utf8'));
    const changed = differences(recorded, actual);
    if (changed.length) throw new Error(`${changed.length} styles changed: ${changed.join('; ')}`);
  });
}
