// The business settings: company and bank on "Firma", the tax codes on "Allgemein", the number
// series and line templates on "Vorlagen", the facts on "Info"; then what the back end holds, read
// through /ipc/, against what was typed.
import { readdirSync, readFileSync } from 'node:fs';
import { PEER_PASSWORD } from '../smtp_peer.mjs';
import { goTo, ipc, toast, waitForRoute } from './support.mjs';

const tab = (page, name) => page.getByRole('tab', { name, exact: true });

// The toast comes before the e-mail setup is read again, and that read resets the test recipient:
// the account counts as saved once its form is no longer busy.
async function accountSaved(page) {
  await toast(page, 'E-Mail-Konto gespeichert');
  await page.waitForFunction(() => !document.querySelector('[data-test=smtp] button[type=submit]').disabled);
}

export async function settingsFlow({ page, origin, check, expectEqual, smtp, reports }) {
  await check('settings: an alias opens its tab, and an unknown word opens "Firma"', async () => {
    await goTo(page, origin, '/einstellungen?tab=dokumente');
    await page.getByRole('tab', { name: 'Vorlagen', selected: true }).waitFor();
    await goTo(page, origin, '/einstellungen?tab=nirgends');
    await page.getByRole('tab', { name: 'Firma', selected: true }).waitFor();
  });

  await check('settings: a wrong IBAN is named at its field, and nothing is stored', async () => {
    await page.fill('input[name=issuer_name]', 'Muster Dellentechnik');
    await page.fill('input[name=issuer_street]', 'Werkstraße 5');
    await page.fill('input[name=issuer_postal_code]', '80331');
    await page.fill('input[name=issuer_city]', 'München');
    await page.fill('input[name=issuer_tax_number]', '143/123/45678');
    await page.locator('input[name=with_bank]').check();
    await page.fill('input[name=bank_account_holder]', 'Anna Muster');
    await page.fill('input[name=bank_iban]', 'DE88 3704 0044 0532 0130 00');
    await page.getByRole('button', { name: 'Firmendaten speichern' }).click();
    await page.locator('.field-error', { hasText: 'IBAN ungültig (Prüfziffer stimmt nicht)' }).waitFor();
    await toast(page, 'Nicht gespeichert – bitte die markierten Angaben prüfen');
    expectEqual(await ipc(page, 'get_invoicing_config'), null, 'configuration after the refusal');
  });

  await check('settings: the company is saved from "Allgemein" with the tax codes typed there', async () => {
    await page.fill('input[name=bank_iban]', 'DE89 3704 0044 0532 0130 00');
    await tab(page, 'Allgemein').click();
    await waitForRoute(page, /^\/einstellungen\?tab=allgemein$/);
    await page.getByRole('button', { name: 'Übliche Sätze 19 % / 7 % einfügen (bitte prüfen)' }).click();
    await page.locator('input[name=tax_rate]').first().fill('19,5');
    await page.getByRole('button', { name: 'Speichern', exact: true }).click();
    await toast(page, 'Steuer und Zahlungsziel gespeichert');
  });

  await check('settings: the number series apart and a line template on "Vorlagen"', async () => {
    await tab(page, 'Vorlagen').click();
    await page.locator('input[name=shared_counter]').uncheck();
    await page.locator('input[name=invoice_yearly]').check();
    const year = new Date().getFullYear();
    await page.getByText(`Beispiel: RE-${year}-00001 / ST-00001`).waitFor();
    await page.getByRole('button', { name: 'Nummernkreise speichern' }).click();
    await toast(page, 'Nummernkreise gespeichert');
    const templates = page.locator('[data-test=line-templates]');
    await templates.getByRole('button', { name: 'Vorlage', exact: true }).click();
    await templates.locator('input[name=template_description]').fill('Anfahrt');
    await templates.locator('input[name=template_unit]').fill('km');
    await templates.locator('input[name=template_price]').fill('0,80');
    await templates.getByRole('button', { name: 'Zeilenvorlagen speichern' }).click();
    await toast(page, 'Zeilenvorlagen gespeichert');
  });

  await check('settings: a reminder level keeps its fee and deadline when only its text goes back to the default', async () => {
    const section = page.locator('[data-test=reminder-settings]');
    await section.getByRole('tab', { name: '1. Mahnung' }).click();
    await section.locator('input[name=reminder_fee]').fill('5,00');
    await section.locator('input[name=reminder_deadline_days]').fill('0');
    await section.locator('textarea[name=reminder_text]').fill('Eigener Text');
    await section.getByRole('button', { name: 'Mahnwesen speichern' }).click();
    await section.locator('[role=alert] li', { hasText: '1. Mahnung: Zahlungsziel (Tage)' }).waitFor();
    await section.locator('input[name=reminder_deadline_days]').fill('10');
    await section.getByRole('button', { name: 'Standard', exact: true }).click();
    await section.getByRole('button', { name: 'Mahnwesen speichern' }).click();
    await toast(page, 'Mahnwesen gespeichert');
    const stored = await ipc(page, 'get_reminder_settings');
    expectEqual(stored.version, 1, 'reminder settings version');
    expectEqual(
      [stored.settings.first.fee, stored.settings.first.deadline_days, stored.settings.first.text === stored.defaults.first.text],
      [500, 10, true],
      'first level',
    );
    expectEqual(stored.settings.reminder, stored.defaults.reminder, 'the other levels untouched');
  });

  await check('settings: the back end holds what was typed', async () => {
    const { config, version } = await ipc(page, 'get_invoicing_config');
    expectEqual(version, 2, 'configuration version');
    const { issuer } = config;
    expectEqual(
      [issuer.name, issuer.street, issuer.postal_code, issuer.city, issuer.tax_number, issuer.email],
      ['Muster Dellentechnik', 'Werkstraße 5', '80331', 'München', '143/123/45678', null],
      'issuer',
    );
    expectEqual(issuer.bank, { account_holder: 'Anna Muster', iban: 'DE89370400440532013000', bic: null, bank_name: null }, 'bank');
    expectEqual(
      config.tax_codes.map((code) => [code.code, code.rate_percent, code.treatment]),
      [
        ['ust19', '19.5', 'taxable'],
        ['ust7', '7', 'taxable'],
      ],
      'tax codes',
    );
    expectEqual(
      [config.invoice_series.yearly_reset, config.invoice_series.series, config.cancellation_series.series],
      [true, 'belege', 'belege-storno'],
      'series',
    );
    const { templates } = await ipc(page, 'get_line_templates');
    expectEqual(
      templates.items.map((item) => [item.description, item.unit, item.unit_price, item.tax_code]),
      [['Anfahrt', 'km', 80, 'ust19']],
      'line templates',
    );
  });

  await check('settings: an employee is added, leaves, and is listed only among those who left', async () => {
    await tab(page, 'Personal').click();
    await page.getByRole('button', { name: 'Mitarbeiter', exact: true }).click();
    const dialog = page.locator('dialog[open]');
    await dialog.locator('input[name=first_name]').fill('Jonas');
    await dialog.locator('input[name=last_name]').fill('Weber');
    await dialog.locator('input[name=role]').fill('Lackierer');
    await dialog.getByRole('button', { name: 'Speichern' }).click();
    await toast(page, 'Mitarbeiter angelegt');
    await page.locator('[data-test=employees]').getByText('Jonas Weber').click();
    await page.locator('dialog[open]').getByRole('button', { name: 'Ausgeschieden' }).click();
    await toast(page, 'Als ausgeschieden markiert');
    await page.getByRole('combobox', { name: 'Filter' }).selectOption('left');
    await page.locator('[data-test=employees] tbody tr', { hasText: 'Jonas Weber' }).getByText('Ausgeschieden').waitFor();
    const everyone = await ipc(page, 'list_employees', { search: 'Weber', includeArchived: true });
    expectEqual(everyone.map((employee) => [employee.last_name, employee.role, employee.archived_at !== null]), [['Weber', 'Lackierer', true]], 'employees');
  });

  await check('settings: the defaults of new calculations and a catalog item are stored', async () => {
    await tab(page, 'Basispreis & Katalog').click();
    const defaults = page.locator('[data-test=calc-defaults]');
    // The form stands before the stored defaults arrive, and they would replace what is typed early.
    await page.waitForFunction(() => document.querySelector('[data-test=calc-defaults] input[name=hourly_rate]')?.value === '80,00');
    await defaults.locator('input[name=rate_rental_car_per_day]').fill('45');
    await defaults.getByRole('button', { name: 'Standardwerte speichern' }).click();
    await toast(page, 'Kalkulationseinstellungen gespeichert');
    const item = page.locator('[data-test=catalog-item]').first();
    await item.getByRole('textbox', { name: 'Nummer' }).fill('   ');
    await item.getByRole('textbox', { name: 'Preis' }).fill('12,50');
    await page.getByRole('button', { name: 'Katalog speichern' }).click();
    await toast(page, 'Katalog gespeichert');
    const settings = await ipc(page, 'get_pdr_settings');
    expectEqual([settings.value.hourly_rate, settings.value.rates.rental_car_per_day], [8000, 4500], 'stored defaults');
    const catalog = await ipc(page, 'get_work_catalog');
    const first = catalog.value.groups[0].items[0];
    expectEqual([first.code, first.unit_price], [null, 1250], 'first catalog item');
  });

  await check('settings: the e-mail account is stored without a password, and the test mail is offered then', async () => {
    await tab(page, 'E-Mail').click();
    const form = page.locator('[data-test=smtp]');
    expectEqual(await form.getByRole('button', { name: 'Testmail senden' }).isDisabled(), true, 'test mail before an account');
    await form.locator('input[name=host]').fill('smtp.example.com');
    await form.getByRole('tab', { name: 'SSL/TLS (meist Port 465)' }).click();
    expectEqual(await form.locator('input[name=port]').inputValue(), '465', 'port after SSL/TLS');
    await form.locator('input[name=username]').fill('werkstatt');
    await form.locator('input[name=from_address]').fill('werkstatt@example.com');
    await form.getByRole('button', { name: 'Konto speichern' }).click();
    await accountSaved(page);
    expectEqual(await form.locator('input[name=test_to]').inputValue(), 'werkstatt@example.com', 'test recipient');
    expectEqual(await form.getByRole('button', { name: 'Testmail senden' }).isDisabled(), false, 'test mail with an account');
    const setup = await ipc(page, 'get_email_setup');
    expectEqual(
      [setup.settings.host, setup.settings.port, setup.settings.security, setup.settings.from_name, setup.password_set],
      ['smtp.example.com', 465, 'tls', null, false],
      'stored account',
    );
  });

  await check('settings: a test mail goes over STARTTLS to the server with the password typed', async () => {
    const form = page.locator('[data-test=smtp]');
    await form.locator('input[name=host]').fill('localhost');
    await form.getByRole('tab', { name: 'STARTTLS (meist Port 587)' }).click();
    expectEqual(await form.locator('input[name=port]').inputValue(), '587', 'port after STARTTLS');
    await form.locator('input[name=port]').fill(String(smtp.port));
    await form.locator('input[name=password]').fill(PEER_PASSWORD);
    await form.getByRole('button', { name: 'Konto speichern' }).click();
    await accountSaved(page);
    expectEqual(await form.locator('input[name=password]').inputValue(), '', 'password field after saving');
    await form.locator('input[name=test_to]').fill('kundin@example.de');
    await form.getByRole('button', { name: 'Testmail senden' }).click();
    // The peer is another process: its answer may take a while on a loaded machine.
    await toast(page, 'Testnachricht an kundin@example.de gesendet', { timeout: 90_000 });
    const mails = smtp.accepted();
    expectEqual(mails.length, 1, 'messages the server accepted');
    // The account's own address gets its blind copy, as by default.
    expectEqual(
      [mails[0].envelope.mail_from, mails[0].envelope.rcpt_tos, mails[0].envelope.user, mails[0].envelope.password],
      ['werkstatt@example.com', ['kundin@example.de', 'werkstatt@example.com'], 'werkstatt', PEER_PASSWORD],
      'envelope and login',
    );
    const setup = await ipc(page, 'get_email_setup');
    expectEqual(
      [setup.settings.host, setup.settings.port, setup.settings.security, setup.password_set],
      ['localhost', smtp.port, 'start_tls', true],
      'stored account',
    );
  });

  await check('settings: the language switches at once and is kept on this computer', async () => {
    await tab(page, 'Allgemein').click();
    await page.getByRole('combobox', { name: 'Sprache' }).selectOption('en');
    await page.getByRole('tab', { name: 'General', selected: true }).waitFor();
    expectEqual(await page.evaluate(() => localStorage.getItem('korvanta.locale')), 'en', 'stored language');
    await page.getByRole('combobox', { name: 'Language' }).selectOption('de');
    await page.getByRole('tab', { name: 'Allgemein', selected: true }).waitFor();
  });

  await check('settings: "Info" names the program and its database', async () => {
    await tab(page, 'Info').click();
    const facts = page.locator('[data-test=app-facts]');
    await facts.getByText('Muster Dellentechnik').waitFor();
    const status = await ipc(page, 'app_status');
    await facts.getByText(`${status.schema_version} (unterstützt: ${status.supported_schema_version})`).waitFor();
    await page.locator('[data-test=updates]').getByText(/In dieser Version sind keine automatischen Updates eingerichtet/).waitFor();
  });

  await check('settings: "Info" opens the log folder and the notices of the libraries', async () => {
    const opened = async (name) => {
      const mark = reports.mark();
      await page.getByRole('button', { name, exact: true }).click();
      return (await reports.next(/^korvanta-harness: open (.*)$/, mark))[1];
    };
    const folder = await opened('Protokollordner öffnen');
    expectEqual(readdirSync(folder).includes('korvanta.log'), true, `log file in ${folder}`);
    const notices = await opened('Lizenzen verwendeter Bibliotheken');
    expectEqual(readFileSync(notices, 'utf8').includes('Vue'), true, `notices in ${notices}`);
  });
}
