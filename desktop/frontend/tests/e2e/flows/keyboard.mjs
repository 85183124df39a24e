// The keyboard and the eye at the smallest window and at 1366 × 768: an amount entered by Tab and
// then clicked is typed over; a refused amount is marked at its field; the focus follows a change
// of route, a button that disappears or turns disabled, and a dialog closed by Escape; grey text
// and the selected panel pill read at 4.5:1 at least; landmarks have names of their own and the
// headings of the calculation go in order.
import { randomUUID } from 'node:crypto';
import { createJob, goTo, ipc, openDialog, toast, waitForRoute } from './support.mjs';

const SIZES = [
  { width: 1024, height: 680 },
  { width: 1366, height: 768 },
];

// What has focus: a field by its name, a button or link by its label or text, a heading as
// "h1 <text>", a row as "TR <text>", anything else by its tag.
const focusedName = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return 'BODY';
    const text = element.textContent.replace(/\s+/g, ' ').trim();
    if (/^H[1-6]$/.test(element.tagName)) return `${element.tagName.toLowerCase()} ${text}`;
    if (element.tagName === 'TR') return `TR ${text}`;
    if (element.tagName === 'BUTTON' || element.tagName === 'A') return element.getAttribute('aria-label') ?? text;
    return element.getAttribute('name') ?? element.getAttribute('aria-label') ?? element.tagName;
  });

// Where the focus settles: the keeper moves it once the page has settled, and until then it may
// still stand on the control that went away or on the page body. Answers the name as soon as it
// is the wanted one (a name, or a test of the name), else the last one seen after a few seconds.
async function settledFocus(page, wanted) {
  const matches = typeof wanted === 'function' ? wanted : (name) => name === wanted;
  const until = Date.now() + 5000;
  let name = await focusedName(page);
  while (!matches(name) && Date.now() < until) {
    await page.waitForTimeout(50);
    name = await focusedName(page);
  }
  return name;
}

// The contrast ratio of an element's text against the first opaque background behind it, both
// colours as the browser computes them, turned into sRGB by drawing them.
const contrastOf = (locator) =>
  locator.evaluate((element) => {
    const canvas = document.createElement('canvas');
    canvas.width = 1;
    canvas.height = 1;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    const rgba = (colour) => {
      context.clearRect(0, 0, 1, 1);
      context.fillStyle = colour;
      context.fillRect(0, 0, 1, 1);
      return [...context.getImageData(0, 0, 1, 1).data];
    };
    let behind = element;
    while (behind && rgba(getComputedStyle(behind).backgroundColor)[3] === 0) behind = behind.parentElement;
    const luminance = ([r, g, b]) => {
      const linear = (value) => {
        const c = value / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const text = luminance(rgba(getComputedStyle(element).color));
    const ground = luminance(rgba(behind ? getComputedStyle(behind).backgroundColor : 'white'));
    return Math.round(((Math.max(text, ground) + 0.05) / (Math.min(text, ground) + 0.05)) * 100) / 100;
  });

// A new job of the customer, without a vehicle: the vehicle's own cases stay as they are.
async function newJob(page, customerId) {
  const job = await createJob(page, customerId, { damage_description: 'Tastaturprobe' });
  return job.id;
}

export async function keyboardFlow({ page, origin, check, expectEqual, state }) {
  for (const size of SIZES) {
    const at = `${size.width} × ${size.height}`;
    await page.setViewportSize(size);
    let jobId;

    await check(`keyboard ${at}: a price and a rate entered by Tab, then clicked, are typed over`, async () => {
      const draft = await ipc(page, 'create_draft', {
        opId: randomUUID(),
        data: { customer_id: state.customerId, job_id: null, service_date: null, lines: [], customer_notes: null, payment_terms_days: null },
      });
      await goTo(page, origin, `/rechnungen/entwurf/${draft.id}`);
      const row = page.locator('table.draft-lines tbody tr').first();
      const price = row.getByRole('textbox', { name: 'Einzelpreis netto' });
      await price.fill('240,00');
      // Entered from the field before it, by Tab; then clicked.
      const typedOver = async (field, typed) => {
        await field.focus();
        await page.keyboard.press('Shift+Tab');
        await page.keyboard.press('Tab');
        expectEqual(await field.evaluate((input) => document.activeElement === input), true, 'Tab reached the field');
        await field.click();
        await page.keyboard.type(typed);
        return field.inputValue();
      };
      expectEqual(await typedOver(price, '95'), '95', 'draft line price');
      // The second click places the caret: what is typed then goes in beside the rest.
      await price.click({ position: { x: 4, y: 8 } });
      await page.keyboard.press('End');
      await page.keyboard.type('0');
      expectEqual(await price.inputValue(), '950', 'typed at the caret after a second click');
      const { version } = await ipc(page, 'get_draft', { id: draft.id });
      await ipc(page, 'discard_draft', { opId: randomUUID(), id: draft.id, version });

      jobId = await newJob(page, state.customerId);
      await goTo(page, origin, `/auftraege/${jobId}?tab=kalkulation`);
      const rate = page.locator('input[name=hourly_rate]');
      const alu = page.locator('input[name=aluminium_surcharge_percent]');
      await rate.waitFor();
      expectEqual(await typedOver(rate, '95'), '95', 'hourly rate');
      expectEqual(await typedOver(alu, '25'), '25', '"Zuschlag Alu"');
    });

    await check(`keyboard ${at}: an amount the calculation refuses is marked at its field`, async () => {
      const alu = page.locator('input[name=aluminium_surcharge_percent]');
      const error = page.locator('label', { has: alu }).locator('.field-error');
      await alu.fill('250');
      await page.locator('[data-test=totals-bar] [role=alert]').getByText('Bitte die markierten Felder prüfen.').waitFor();
      expectEqual(await error.innerText(), 'Außerhalb des erlaubten Bereichs', 'the error at "Zuschlag Alu"');
      await alu.fill('25');
      await error.waitFor({ state: 'detached' });
    });

    await check(`keyboard ${at}: the headings of the calculation go in order`, async () => {
      await page.locator('.panel-pill').first().click();
      await page.locator('[data-test=panel-editor]').waitFor();
      const levels = await page.locator('main').evaluate((main) => [...main.querySelectorAll('h1, h2, h3, h4, h5, h6')].map((heading) => Number(heading.tagName[1])));
      const jumps = levels.filter((level, index) => index > 0 && level > levels[index - 1] + 1);
      expectEqual([levels[0], jumps], [1, []], `heading levels ${levels.join(' ')}`);
    });

    await check(`keyboard ${at}: the selected panel pill and muted text on the brand tint read at 4.5:1`, async () => {
      const pills = page.locator('.panel-pill');
      await pills.nth(1).click();
      const selected = page.locator('.panel-pill-selected').first();
      await selected.waitFor();
      const tinted = page.locator('[data-test=panel-entries] tr.bg-brand-50 td.muted').first();
      const ratios = { pill: await contrastOf(selected), tint: await contrastOf(tinted) };
      expectEqual(Object.entries(ratios).filter(([, ratio]) => ratio < 4.5), [], `contrast ${JSON.stringify(ratios)}`);
    });

    await check(`keyboard ${at}: saving the calculation hands the focus on to the draft button`, async () => {
      const price = page.locator('[data-test=panel-editor] input[name=panel_price]');
      await price.fill('120');
      const save = page.locator('[data-test=totals-bar]').getByRole('button', { name: 'Speichern', exact: true });
      await save.focus();
      await page.keyboard.press('Enter');
      await toast(page, 'Kalkulation gespeichert');
      expectEqual(await settledFocus(page, 'Rechnung aus Kalkulation'), 'Rechnung aus Kalkulation', 'focus after saving');
    });

    await check(`keyboard ${at}: Escape in the draft dialog, opened after saving first, gives the focus back to its button`, async () => {
      await page.locator('[data-test=panel-editor] input[name=panel_price]').fill('130');
      const draft = page.locator('[data-test=totals-bar]').getByRole('button', { name: 'Rechnung aus Kalkulation' });
      await draft.focus();
      await page.keyboard.press('Enter');
      await toast(page, 'Kalkulation gespeichert');
      await openDialog(page).waitFor();
      await page.keyboard.press('Escape');
      await page.locator('dialog[open]').waitFor({ state: 'detached' });
      expectEqual(await focusedName(page), 'Rechnung aus Kalkulation', 'focus after Escape');
    });

    // A second Enter goes on with the job, never back: after "→ Angebot erstellt" the focus is not
    // on "→ Kalkulation", and after completing not on "Stornieren".
    await check(`keyboard ${at}: a status step hands the focus on to the next step forward, completing to the steps' heading`, async () => {
      await page.getByRole('tab', { name: 'Info' }).click();
      await page.getByRole('button', { name: '→ Kalkulation' }).focus();
      const walked = [];
      for (const [status, next] of [
        ['Kalkulation', '→ Angebot erstellt'],
        ['Angebot erstellt', '→ Freigegeben'],
        ['Freigegeben', '→ Eingeplant'],
      ]) {
        await page.keyboard.press('Enter');
        await toast(page, `Status: ${status}`);
        walked.push(await settledFocus(page, next));
      }
      expectEqual(walked, ['→ Angebot erstellt', '→ Freigegeben', '→ Eingeplant'], 'focus after each step');
      const complete = page.getByRole('button', { name: 'Auftrag abschließen' });
      await complete.focus();
      await page.keyboard.press('Enter');
      await toast(page, 'Status: Abgeschlossen');
      await complete.waitFor({ state: 'detached' });
      expectEqual(await settledFocus(page, 'h2 Nächster Schritt'), 'h2 Nächster Schritt', 'focus after completing');
    });

    await check(`keyboard ${at}: a change of route puts the focus on the view's heading, or a form's first field`, async () => {
      await goTo(page, origin, '/');
      await page.getByRole('heading', { level: 1 }).waitFor();
      const nav = page.getByRole('navigation', { name: 'Hauptnavigation' });
      await nav.getByRole('link', { name: 'Kunden' }).focus();
      await page.keyboard.press('Enter');
      await waitForRoute(page, /^\/kunden$/);
      expectEqual(await settledFocus(page, 'h1 Kunden'), 'h1 Kunden', 'focus after the sidebar link');
      await page.keyboard.press('Tab');
      expectEqual(await page.evaluate(() => document.activeElement.closest('main') !== null), true, 'Tab goes on inside the view');
      await nav.getByRole('link', { name: 'Fahrzeuge' }).click();
      await waitForRoute(page, /^\/fahrzeuge$/);
      expectEqual(await settledFocus(page, 'h1 Fahrzeuge'), 'h1 Fahrzeuge', 'focus after a click on the sidebar');
      await page.locator('main header').getByRole('link', { name: 'Fahrzeug' }).click();
      await waitForRoute(page, /^\/fahrzeuge\/neu$/);
      expectEqual(await settledFocus(page, 'vin'), 'vin', 'focus on "Neues Fahrzeug"');
    });

    await check(`keyboard ${at}: Escape gives the focus back to the control that opened the dialog`, async () => {
      const openers = [
        ['/kunden', 'Kunde'],
        ['/auftraege', 'Auftrag'],
      ];
      for (const [path, button] of openers) {
        await goTo(page, origin, path);
        const opener = page.locator('main header').getByRole('button', { name: button, exact: true });
        await opener.focus();
        await page.keyboard.press('Enter');
        await openDialog(page).waitFor();
        await page.keyboard.press('Escape');
        await page.locator('dialog[open]').waitFor({ state: 'detached' });
        expectEqual(await focusedName(page), button, `focus after Escape on ${path}`);
      }
    });

    await check(`keyboard ${at}: saving the first employee hands the focus on to the new row`, async () => {
      // The staff of the earlier flows leave for a while, so that the list starts empty; they come
      // back, and the one added here goes, so that the next round and the later flows see the list
      // as it was.
      const staff = await ipc(page, 'list_employees', { search: '', includeArchived: false });
      const away = [];
      for (const employee of staff) {
        away.push(await ipc(page, 'set_employee_archived', { opId: randomUUID(), id: employee.id, version: employee.version, archived: true }));
      }
      try {
        await goTo(page, origin, '/einstellungen?tab=personal');
        const add = page.getByRole('button', { name: 'Mitarbeiter hinzufügen' });
        await add.focus();
        await page.keyboard.press('Enter');
        const dialog = openDialog(page);
        await dialog.locator('input[name=first_name]').fill('Tara');
        await dialog.locator('input[name=last_name]').fill(`Tastatur ${size.width}`);
        await dialog.locator('input[name=role]').fill('Techniker');
        await dialog.locator('input[name=role]').press('Enter');
        await toast(page, 'Mitarbeiter angelegt');
        await add.waitFor({ state: 'detached' });
        const focused = await settledFocus(page, (name) => name.startsWith(`TR Tara Tastatur ${size.width}`));
        expectEqual(focused.startsWith(`TR Tara Tastatur ${size.width}`), true, `focus after saving (${focused})`);
      } finally {
        for (const employee of await ipc(page, 'list_employees', { search: 'Tastatur', includeArchived: false })) {
          await ipc(page, 'set_employee_archived', { opId: randomUUID(), id: employee.id, version: employee.version, archived: true });
        }
        for (const employee of away) {
          await ipc(page, 'set_employee_archived', { opId: randomUUID(), id: employee.id, version: employee.version, archived: false });
        }
      }
    });

    await check(`keyboard ${at}: the calendar's days outside the month read at 4.5:1, and its landmarks are named apart`, async () => {
      await goTo(page, origin, '/kalender');
      const outside = page.locator('.day-outside').first();
      await outside.waitFor();
      const ratio = await contrastOf(outside.locator('.day-number'));
      expectEqual(ratio >= 4.5, true, `contrast of a day outside the month (${ratio})`);
      const names = await page.evaluate(() =>
        [...document.querySelectorAll('aside, nav, main')].map((landmark) => {
          const by = landmark.getAttribute('aria-labelledby');
          const name = by ? document.getElementById(by)?.textContent.trim() : landmark.getAttribute('aria-label');
          return [landmark.tagName.toLowerCase(), name ?? ''];
        }),
      );
      const named = names.filter(([tag]) => tag !== 'main');
      expectEqual(named.filter(([, name]) => name === ''), [], `unnamed landmarks in ${JSON.stringify(names)}`);
      expectEqual(new Set(named.map(([, name]) => name)).size, named.length, `landmark names ${JSON.stringify(names)}`);
      expectEqual(names.filter(([tag]) => tag === 'main').length, 1, 'one main region');
    });
  }
  await page.setViewportSize(SIZES[1]);
}
