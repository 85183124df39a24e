import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMemoryHistory, createRouter, RouterView } from 'vue-router';
import { api } from '@/api/api';
import type { EmailSetup, Employee, InvoicingConfig, NumberSeries } from '@/api/types';
import { CommandError } from '@/api/command_error';
import { locale, setLocale } from '@/i18n';
import { toasts } from '@/shell/toasts';
import { countsLine } from '@/views/settings/backup_counts';
import { portFor } from '@/views/settings/email_settings';
import { settingsTabOf } from '@/views/settings/settings_tabs';
import SettingsView from '@/views/settings/SettingsView.vue';
import { cancellationSeriesName, failureShown, forgetSharedForms, parseRates, seriesExample } from '@/views/settings/shared_forms';
import { employee } from './fixtures';
import { invoicingConfig } from './invoice_fixtures';
import { buttonNamed, deferred, setUpViewTests, validationError, type Wrapper } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);
const OP_ID = /^[0-9a-f-]{36}$/;
const toastTexts = () => toasts.map((toast) => [toast.text, toast.tone]);
const taxCode = (rate: string) => ({ code: 'X', label: 'X', rate_percent: rate, treatment: 'taxable' as const, invoice_note: null });

beforeEach(() => forgetSharedForms());
afterEach(() => localStorage.clear());

describe('settings rules', () => {
  it.each([
    ['settings without a tab', undefined, 'firma'],
    ['a word that names no tab', 'xyz', 'firma'],
    ['the calculation alias', 'kalkulation', 'basispreis'],
    ['the invoice alias', 'rechnung', 'firma'],
    ['the documents alias', 'dokumente', 'vorlagen'],
    ['a tab by its key', 'sicherung', 'sicherung'],
  ])('%s opens %j as %s', (_name, query, tab) => {
    expect(settingsTabOf(query)).toBe(tab);
  });

  it.each([
    [['19,5', '7'], ['19.5', '7']],
    [['0'], ['0']],
    [['19,555'], null],
    [[''], null],
    [['19 %'], null],
  ])('reads the rates %j as %j', (typed, parsed) => {
    expect(parseRates(typed.map(taxCode))).toEqual(parsed);
  });

  it.each([
    ['shared', 'belege', 'belege', true, 'belege'],
    ['shared, the cancellation name ignored', 'belege', 'storno', true, 'belege'],
    ['apart under one name', 'belege', 'belege', false, 'belege-storno'],
    ['apart under their own names', 'belege', 'storno', false, 'storno'],
  ])('names the cancellation series %s', (_name, invoice, cancellation, shared, expected) => {
    expect(cancellationSeriesName(invoice, cancellation, shared)).toBe(expected);
  });

  it.each<[Partial<NumberSeries>, string]>([
    [{ prefix: 'RE-', width: 5, yearly_reset: true }, 'RE-2026-00001'],
    [{ prefix: 'RE-', width: 5, yearly_reset: false }, 'RE-00001'],
    [{ prefix: 'ST-', width: 0, yearly_reset: false }, 'ST-1'],
    [{ prefix: 'ST-', width: '' as unknown as number, yearly_reset: false }, 'ST-1'],
  ])('shows the first number of %j as %s', (series, example) => {
    expect(seriesExample({ series: 'belege', prefix: '', width: 1, yearly_reset: false, ...series }, 2026)).toBe(example);
  });
});

describe('what a settings tab shows of a failed save', () => {
  // A save from Firma refused for a Firma field and a tax code; every save sends the whole form.
  const fromFirma = {
    error: 'Bitte die markierten Felder prüfen.',
    fields: { 'issuer.name': 'Pflichtfeld', 'tax_codes.rate_percent': 'Außerhalb des erlaubten Bereichs' },
    origin: 'firma' as const,
  };
  it.each([
    ['the saving tab: everything, the other tabs\' fields in its list only', fromFirma, 'firma', {
      banner: fromFirma.error,
      fields: { 'issuer.name': 'Pflichtfeld' },
      listed: fromFirma.fields,
    }],
    ['another tab holding a named field: that field, with the banner', fromFirma, 'allgemein', {
      banner: fromFirma.error,
      fields: { 'tax_codes.rate_percent': 'Außerhalb des erlaubten Bereichs' },
      listed: { 'tax_codes.rate_percent': 'Außerhalb des erlaubten Bereichs' },
    }],
    ['another tab holding none: nothing', fromFirma, 'vorlagen', { banner: null, fields: {}, listed: {} }],
    ['a failed load: the banner on every tab', { error: 'Die Datenbank ist nicht geöffnet.', fields: {}, origin: null }, 'vorlagen', {
      banner: 'Die Datenbank ist nicht geöffnet.',
      fields: {},
      listed: {},
    }],
    ['a series named without its part', { error: 'x', fields: { invoice_series: 'Präfix ungültig' }, origin: 'allgemein' as const }, 'vorlagen', {
      banner: 'x',
      fields: { invoice_series: 'Präfix ungültig' },
      listed: { invoice_series: 'Präfix ungültig' },
    }],
  ] as const)('%s', (_case, failure, tab, shown) => {
    expect(failureShown(failure, tab)).toEqual(shown);
  });
});

async function openSettings(tab = '') {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/einstellungen', component: SettingsView },
      { path: '/:rest(.*)*', component: { render: () => null } },
    ],
  });
  await router.push(`/einstellungen${tab ? `?tab=${tab}` : ''}`);
  await router.isReady();
  const wrapper = mount(RouterView, { global: { plugins: [router] }, attachTo: document.body });
  await flushPromises();
  return { wrapper, router };
}

const chooseTab = async (wrapper: Wrapper, label: string) => {
  await wrapper.findAll('[role=tab]').find((tab) => tab.text() === label)!.trigger('click');
  await flushPromises();
};
const sentConfig = (): InvoicingConfig => mock.updateInvoicingConfig.mock.calls.at(-1)![2];

function answerBusinessSettings(config = invoicingConfig()) {
  mock.getInvoicingConfig.mockResolvedValue(config);
  mock.getDocumentSettings.mockResolvedValue({ settings: { logo: null, repair_order_terms: null, estimate_note: null }, version: null });
  mock.getReminderSettings.mockResolvedValue({
    settings: {
      reminder: { text: 'Eigene Erinnerung', fee: 0, deadline_days: 7 },
      first: { text: 'Eigene Mahnung', fee: 500, deadline_days: 10 },
      second: { text: 'Letzte Mahnung', fee: 1000, deadline_days: 14 },
    },
    defaults: {
      reminder: { text: 'Standard Erinnerung', fee: 0, deadline_days: 14 },
      first: { text: 'Standard Mahnung', fee: 0, deadline_days: 14 },
      second: { text: 'Standard zweite', fee: 0, deadline_days: 14 },
    },
    placeholders: [['{{rechnungsnummer}}', 'Nummer der Rechnung']],
    version: 2,
  });
  mock.getLineTemplates.mockResolvedValue({ templates: { items: [] }, version: null });
  mock.updateInvoicingConfig.mockResolvedValue(4);
}

describe('SettingsView', () => {
  it('switches tabs by replacing the query, and a typed company name is saved from "Allgemein"', async () => {
    answerBusinessSettings();
    const { wrapper, router } = await openSettings();
    expect(wrapper.get('[role=tab][aria-selected=true]').text()).toBe('Firma');
    await wrapper.get('input[name=issuer_name]').setValue('Dellen Müller');
    await chooseTab(wrapper, 'Allgemein');
    expect(router.currentRoute.value.fullPath).toBe('/einstellungen?tab=allgemein');
    // The form held an edit: switching did not read the configuration over it.
    expect(mock.getInvoicingConfig).toHaveBeenCalledTimes(1);
    await buttonNamed(wrapper, 'Speichern').trigger('click');
    await flushPromises();
    expect(mock.updateInvoicingConfig).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 3, expect.anything());
    expect(sentConfig().issuer.name).toBe('Dellen Müller');
    expect(toastTexts()).toEqual([['Steuer und Zahlungsziel gespeichert', 'success']]);
    // Saved, the form is clean again and the next showing reads the configuration anew.
    await chooseTab(wrapper, 'Firma');
    expect(mock.getInvoicingConfig).toHaveBeenCalledTimes(2);
  });

  it('shows a failure of "Firma" on "Allgemein" only for its own fields, and a save clears what it resolved', async () => {
    answerBusinessSettings();
    const { wrapper } = await openSettings('firma');
    await wrapper.get('input[name=issuer_name]').setValue('');
    mock.updateInvoicingConfig.mockRejectedValueOnce(validationError([{ field: 'issuer.name', code: 'required' }]));
    await buttonNamed(wrapper, 'Firmendaten speichern').trigger('click');
    await flushPromises();
    expect(wrapper.findAll('[role=alert] li').map((line) => line.text())).toEqual(['Firmenname (Einstellungen → Firma): Pflichtfeld']);
    await wrapper.get('input[name=issuer_name]').setValue('Dellen Müller');

    await chooseTab(wrapper, 'Allgemein');
    expect(wrapper.findAll('[role=alert]')).toEqual([]);

    // Saved from here with the company mended, the next refusal names only a tax code; listed
    // here, and no longer the company's field on "Firma".
    mock.updateInvoicingConfig.mockRejectedValueOnce(validationError([{ field: 'tax_codes.code', code: 'duplicate' }]));
    await buttonNamed(wrapper, 'Speichern').trigger('click');
    await flushPromises();
    expect(wrapper.findAll('[role=alert] li').map((line) => line.text())).toEqual(['Steuerschlüssel: Doppelt vergeben']);
    await chooseTab(wrapper, 'Firma');
    expect(wrapper.findAll('[role=alert]')).toEqual([]);
    expect(wrapper.findAll('.field-error')).toEqual([]);
  });

  it('lists the fields of other tabs that refused its own save, with where to mend them', async () => {
    answerBusinessSettings();
    const { wrapper } = await openSettings('allgemein');
    mock.updateInvoicingConfig.mockRejectedValueOnce(
      validationError([
        { field: 'issuer.name', code: 'required' },
        { field: 'payment_terms_days', code: 'out_of_range' },
      ]),
    );
    await buttonNamed(wrapper, 'Speichern').trigger('click');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Bitte die markierten Felder prüfen.');
    expect(wrapper.findAll('[role=alert] li').map((line) => line.text())).toEqual([
      'Firmenname (Einstellungen → Firma): Pflichtfeld',
      'Zahlungsziel: Außerhalb des erlaubten Bereichs',
    ]);
    expect(wrapper.findAll('.field-error').map((error) => error.text())).toEqual(['Außerhalb des erlaubten Bereichs']);
  });

  it('sends a rate typed with a comma as a decimal text, and refuses an unreadable one at every rate field', async () => {
    answerBusinessSettings();
    const { wrapper } = await openSettings('allgemein');
    const rates = () => wrapper.findAll('input[name=tax_rate]');
    await rates()[0]!.setValue('19,555');
    await buttonNamed(wrapper, 'Speichern').trigger('click');
    await flushPromises();
    expect(mock.updateInvoicingConfig).not.toHaveBeenCalled();
    expect(wrapper.findAll('[data-test=tax-code] .field-error').map((error) => error.text())).toEqual([
      'Ungültiger Steuersatz',
      'Ungültiger Steuersatz',
    ]);
    expect(toastTexts()).toEqual([]);
    await rates()[0]!.setValue('19,5');
    await buttonNamed(wrapper, 'Speichern').trigger('click');
    await flushPromises();
    expect(sentConfig().tax_codes.map((code) => code.rate_percent)).toEqual(['19.5', '7']);
  });

  it('offers the usual rates only while there is no tax code, and a new code with an empty rate stops the save', async () => {
    answerBusinessSettings(invoicingConfig({ tax_codes: [] }));
    const { wrapper } = await openSettings('allgemein');
    await buttonNamed(wrapper, 'Übliche Sätze 19 % / 7 % einfügen (bitte prüfen)').trigger('click');
    expect(wrapper.findAll('input[name=tax_code]').map((input) => (input.element as HTMLInputElement).value)).toEqual(['ust19', 'ust7']);
    expect(() => buttonNamed(wrapper, 'Übliche Sätze 19 % / 7 % einfügen (bitte prüfen)')).toThrow();
    await buttonNamed(wrapper, 'Steuerschlüssel').trigger('click');
    await buttonNamed(wrapper, 'Speichern').trigger('click');
    await flushPromises();
    expect(mock.updateInvoicingConfig).not.toHaveBeenCalled();
  });

  it('sends no bank while its box is off but keeps what was typed, and words a bad IBAN', async () => {
    answerBusinessSettings();
    const { wrapper } = await openSettings('firma');
    await wrapper.get('input[name=with_bank]').setValue(true);
    await wrapper.get('input[name=bank_account_holder]').setValue('Anna Muster');
    await wrapper.get('input[name=bank_iban]').setValue('DE00 1234');
    await wrapper.get('input[name=bank_bic]').setValue('  ');
    mock.updateInvoicingConfig.mockRejectedValueOnce(validationError([{ field: 'issuer.bank.iban', code: 'invalid' }]));
    await buttonNamed(wrapper, 'Firmendaten speichern').trigger('click');
    await flushPromises();
    expect(sentConfig().issuer.bank).toEqual({ account_holder: 'Anna Muster', iban: 'DE00 1234', bic: null, bank_name: null });
    expect(wrapper.get('input[name=bank_iban]').element.closest('label')!.querySelector('.field-error')!.textContent).toBe(
      'IBAN ungültig (Prüfziffer stimmt nicht)',
    );
    expect(toastTexts()).toEqual([['Nicht gespeichert – bitte die markierten Angaben prüfen', 'error']]);

    await wrapper.get('input[name=with_bank]').setValue(false);
    await buttonNamed(wrapper, 'Firmendaten speichern').trigger('click');
    await flushPromises();
    expect(sentConfig().issuer.bank).toBeNull();
    await wrapper.get('input[name=with_bank]').setValue(true);
    expect((wrapper.get('input[name=bank_iban]').element as HTMLInputElement).value).toBe('DE00 1234');
  });

  it('saves the series apart under a "-storno" name, and together again under one', async () => {
    answerBusinessSettings(
      invoicingConfig({
        invoice_series: { series: 'belege', prefix: 'RE-', width: 5, yearly_reset: false },
        cancellation_series: { series: 'belege', prefix: 'ST-', width: 5, yearly_reset: false },
      }),
    );
    const { wrapper } = await openSettings('vorlagen');
    expect(wrapper.get('[data-test=series-example]').text()).toBe('Beispiel: RE-00001 / ST-00001');
    await wrapper.get('input[name=shared_counter]').setValue(false);
    await wrapper.get('input[name=invoice_width]').setValue('');
    await buttonNamed(wrapper, 'Nummernkreise speichern').trigger('click');
    await flushPromises();
    expect([sentConfig().cancellation_series.series, sentConfig().invoice_series.width]).toEqual(['belege-storno', 0]);
    expect(toastTexts()).toEqual([['Nummernkreise gespeichert', 'success']]);
    await wrapper.get('input[name=shared_counter]').setValue(true);
    await buttonNamed(wrapper, 'Nummernkreise speichern').trigger('click');
    await flushPromises();
    expect(sentConfig().cancellation_series.series).toBe('belege');
  });

  it('saves the invoice text with the configuration and the other texts with the document settings', async () => {
    answerBusinessSettings();
    mock.updateDocumentSettings.mockResolvedValue(1);
    const { wrapper } = await openSettings('vorlagen');
    await wrapper.get('textarea[name=estimate_note]').setValue('  Gültig 4 Wochen ');
    await buttonNamed(wrapper, 'Text speichern').trigger('click');
    await flushPromises();
    expect(mock.updateDocumentSettings).toHaveBeenCalledWith(expect.stringMatching(OP_ID), null, {
      logo: null,
      repair_order_terms: null,
      estimate_note: 'Gültig 4 Wochen',
    });
    await chooseTab(wrapper.get('[data-test=document-texts]') as unknown as Wrapper, 'Rechnung');
    await wrapper.get('textarea[name=invoice_text]').setValue('Vielen Dank!');
    await buttonNamed(wrapper, 'Text speichern').trigger('click');
    await flushPromises();
    expect(sentConfig().invoice_text).toBe('Vielen Dank!');
    expect(toastTexts().map(([text]) => text)).toEqual(['Dokumenttext gespeichert', 'Rechnungstext gespeichert']);
  });

  it('resets only the text of the chosen reminder level, and saves all three', async () => {
    answerBusinessSettings();
    mock.updateReminderSettings.mockResolvedValue(3);
    const { wrapper } = await openSettings('vorlagen');
    const section = wrapper.get('[data-test=reminder-settings]');
    await chooseTab(section as unknown as Wrapper, '1. Mahnung');
    await buttonNamed(section, 'Standard').trigger('click');
    await buttonNamed(section, 'Mahnwesen speichern').trigger('click');
    await flushPromises();
    expect(mock.updateReminderSettings).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 2, {
      reminder: { text: 'Eigene Erinnerung', fee: 0, deadline_days: 7 },
      first: { text: 'Standard Mahnung', fee: 500, deadline_days: 10 },
      second: { text: 'Letzte Mahnung', fee: 1000, deadline_days: 14 },
    });
    expect(toastTexts()).toEqual([['Mahnwesen gespeichert', 'success']]);
  });

  it('adds a line template with the draft default tax when no tax code exists, and an emptied unit as none', async () => {
    answerBusinessSettings(invoicingConfig({ tax_codes: [] }));
    mock.updateLineTemplates.mockResolvedValue(1);
    const { wrapper } = await openSettings('vorlagen');
    const section = wrapper.get('[data-test=line-templates]');
    expect(section.text()).toContain('Noch keine Zeilenvorlagen.');
    await buttonNamed(section, 'Vorlage').trigger('click');
    const row = wrapper.get('[data-test=line-template]');
    const tax = row.get('select[name=template_tax]').element as HTMLSelectElement;
    expect(tax.options[tax.selectedIndex]!.text).toBe('Standard des Entwurfs');
    await row.get('input[name=template_description]').setValue('Anfahrt');
    await row.get('input[name=template_unit]').setValue('km');
    await row.get('input[name=template_unit]').setValue('');
    await buttonNamed(wrapper.get('[data-test=line-templates]'), 'Zeilenvorlagen speichern').trigger('click');
    await flushPromises();
    const [, expectedVersion, items] = mock.updateLineTemplates.mock.calls[0]!;
    expect([expectedVersion, items.map(({ key: _key, ...rest }) => rest)]).toEqual([
      null,
      [{ description: 'Anfahrt', unit: null, unit_price: 0, tax_code: null }],
    ]);
  });

  it('switches the language at once and keeps the choice', async () => {
    answerBusinessSettings();
    const { wrapper } = await openSettings('allgemein');
    await wrapper.get('select[name=language]').setValue('en');
    expect(locale.value).toBe('en');
    expect(localStorage.getItem('korvanta.locale')).toBe('en');
    expect(wrapper.get('[role=tab][aria-selected=true]').text()).toBe('General');
    setLocale('de');
  });

  it('exports all data with a toast naming the file, nothing when cancelled, an error toast on failure', async () => {
    answerBusinessSettings();
    const { wrapper } = await openSettings('allgemein');
    mock.exportAllData
      .mockResolvedValueOnce(null)
      .mockResolvedValueOnce('/home/anna/korvanta-daten-2026-03-01.json')
      .mockRejectedValueOnce(new CommandError({ kind: 'io', code: 'write_failed', message: 'disk full' }));
    for (let i = 0; i < 3; i++) {
      await buttonNamed(wrapper, 'Alle Daten exportieren …').trigger('click');
      await flushPromises();
    }
    expect(toastTexts()).toEqual([
      ['Daten exportiert: /home/anna/korvanta-daten-2026-03-01.json', 'success'],
      ['Datei konnte nicht geöffnet oder gespeichert werden (disk full).', 'error'],
    ]);
  });

  it('shows the program and database facts and updates as not set up', async () => {
    mock.appStatus.mockResolvedValue({
      state: 'ready',
      workspace: { id: 'w', organization_id: 'o', organization_name: 'Muster Dellentechnik', device_id: 'd', created_at: '2026-01-05T08:00:00Z' },
      error: null,
      database_path: '/home/anna/.local/share/korvanta/korvanta.db',
      schema_version: 9,
      supported_schema_version: 9,
      pending_sync_events: 12,
      app_version: '0.4.0',
    });
    mock.updateStatus.mockResolvedValue({ configured: false, current_version: '0.4.0' });
    mock.openThirdPartyNotices.mockRejectedValue(new CommandError({ kind: 'io', code: 'notices_missing', message: 'gone' }));
    const { wrapper } = await openSettings('info');
    const facts = wrapper.get('[data-test=app-facts]').findAll('dd').map((cell) => cell.text());
    expect([facts[0], facts[1], facts[4]]).toEqual(['0.4.0', 'Muster Dellentechnik', '9 (unterstützt: 9)']);
    expect(facts[5]).toContain('12 Änderungen sind lokal für eine spätere Synchronisierung vorgemerkt.');
    expect(wrapper.get('[data-test=updates]').text()).toBe(
      'UpdatesIn dieser Version sind keine automatischen Updates eingerichtet (Version 0.4.0).',
    );
    await buttonNamed(wrapper, 'Lizenzen verwendeter Bibliotheken').trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual([['Die Lizenzhinweise sind in dieser Entwicklungsversion nicht enthalten.', 'error']]);
  });
});

describe('e-mail and backup rules', () => {
  it.each([
    ['tls', 587, 465],
    ['start_tls', 465, 587],
    ['tls', 2525, 2525],
    ['start_tls', 2525, 2525],
    ['tls', 465, 465],
  ] as const)('switching to %s from port %i gives %i', (security, port, expected) => {
    expect(portFor(security, port)).toBe(expected);
  });

  it('lists every counted table in order, a missing one as 0, with the separator after the last', () => {
    expect(countsLine({ customer: 1, vehicle: 2, job: 3, issued_document: 4, payment: 5, accounting_export: 6 })).toBe(
      'Kunden: 1 · Fahrzeuge: 2 · Aufträge: 3 · Belege: 4 · Zahlungen: 5 · Exporte: 6 · Fotos: 0 ·',
    );
  });
});

describe('SettingsView: staff', () => {
  it('searches once 200 ms after the last key, shows only the latest answer, and lists only the left with that filter', async () => {
    vi.useFakeTimers();
    const older = deferred<Employee[]>();
    mock.listEmployees.mockResolvedValueOnce([employee()]);
    const { wrapper } = await openSettings('personal');
    expect(mock.listEmployees.mock.calls).toEqual([['', false]]);
    mock.listEmployees.mockReturnValueOnce(older.promise).mockResolvedValueOnce([employee({ id: 'e2', last_name: 'Neu' })]);
    for (const text of ['K', 'Kr', 'Kra']) {
      await wrapper.get('input[type=search]').setValue(text);
      vi.advanceTimersByTime(50);
    }
    vi.advanceTimersByTime(150);
    expect(mock.listEmployees.mock.calls).toEqual([['', false], ['Kra', false]]);
    await wrapper.get('select[name=staff_filter]').setValue('all');
    await flushPromises();
    older.resolve([employee({ id: 'old', last_name: 'Alt' })]);
    await flushPromises();
    expect(wrapper.get('[data-test=employees]').text()).toContain('Ben Neu');
    expect(wrapper.get('[data-test=employees]').text()).not.toContain('Alt');

    mock.listEmployees.mockResolvedValueOnce([employee(), employee({ id: 'e3', last_name: 'Weg', archived_at: '2026-01-01T00:00:00Z' })]);
    await wrapper.get('select[name=staff_filter]').setValue('left');
    await flushPromises();
    expect(mock.listEmployees).toHaveBeenLastCalledWith('Kra', true);
    expect(wrapper.findAll('[data-test=employees] tbody tr').map((row) => row.text())).toEqual(['Ben Weg Ausgeschieden']);
  });

  it('creates with one operation id per opening, also on a retry, and shows a left employee read-only', async () => {
    mock.listEmployees.mockResolvedValue([employee({ archived_at: '2026-01-01T00:00:00Z' })]);
    const { wrapper } = await openSettings('personal');
    await buttonNamed(wrapper, 'Mitarbeiter').trigger('click');
    const dialog = () => wrapper.findAll('dialog').find((d) => d.text() !== '')!;
    await dialog().get('input[name=last_name]').setValue('  Kraft ');
    await dialog().get('input[name=role]').setValue('Lackierer');
    mock.createEmployee.mockRejectedValueOnce(validationError([{ field: 'email', code: 'invalid' }])).mockResolvedValueOnce(employee());
    await buttonNamed(dialog(), 'Speichern').trigger('click');
    await flushPromises();
    await buttonNamed(dialog(), 'Speichern').trigger('click');
    await flushPromises();
    const [firstId, data] = mock.createEmployee.mock.calls[0]!;
    const [secondId] = mock.createEmployee.mock.calls[1]!;
    expect(secondId).toBe(firstId);
    expect(data).toEqual({ first_name: null, last_name: 'Kraft', role: 'Lackierer', email: null, phone: null, notes: null });
    expect(toastTexts()).toEqual([['Mitarbeiter angelegt', 'success']]);

    await wrapper.get('[data-test=employees] tbody tr').trigger('click');
    expect(dialog().text()).toContain('Ausgeschieden – kann keinen neuen Aufträgen zugewiesen werden.');
    expect(dialog().get('fieldset').attributes('disabled')).toBeDefined();
    expect(() => buttonNamed(dialog(), 'Speichern')).toThrow();
    mock.setEmployeeArchived.mockResolvedValue(employee());
    await buttonNamed(dialog(), 'Wieder aktiv setzen').trigger('click');
    await flushPromises();
    expect(mock.setEmployeeArchived).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'e1', 1, false);
  });
});

describe('SettingsView: calculation defaults and catalog', () => {
  it('fills missing rates with 0, offers the starter catalog only without groups, and saves blank codes as none', async () => {
    mock.getPdrSettings.mockResolvedValue({
      value: { hourly_rate: 9000, labour_unit: 'aw10', aluminium_surcharge_percent: '25', adhesive_surcharge_percent: '0', consumables_percent: '0' },
      version: 4,
    });
    mock.getWorkCatalog.mockResolvedValue({ value: { groups: [] }, version: null });
    mock.updatePdrSettings.mockResolvedValue(5);
    const { wrapper } = await openSettings('kalkulation');
    await buttonNamed(wrapper, 'Standardwerte speichern').trigger('click');
    await flushPromises();
    expect(mock.updatePdrSettings.mock.calls[0]![1]).toBe(4);
    expect(mock.updatePdrSettings.mock.calls[0]![2].rates).toEqual({
      general_pdr: 0,
      labour: 0,
      paint: 0,
      extra_work: 0,
      incidentals: 0,
      rental_car_per_day: 0,
      paint_material_percent: '0',
    });
    mock.installStarterCatalog.mockResolvedValue({
      value: { groups: [{ name: 'Motorhaube', section: 'labour', panel: 'motorhaube', items: [{ key: 'k1', code: 'M1', description: 'Aus-/einbauen', unit_price: 0 }] }] },
      version: 1,
    });
    await buttonNamed(wrapper, 'Standardkatalog übernehmen (ohne Preise)').trigger('click');
    await flushPromises();
    expect(() => buttonNamed(wrapper, 'Standardkatalog übernehmen (ohne Preise)')).toThrow();
    await wrapper.get('input[name=item_code]').setValue('   ');
    mock.updateWorkCatalog.mockResolvedValue(2);
    await buttonNamed(wrapper, 'Katalog speichern').trigger('click');
    await flushPromises();
    const [, version, sent] = mock.updateWorkCatalog.mock.calls[0]!;
    expect([version, sent.groups[0]!.items[0]!.code]).toEqual([1, null]);
    expect(toastTexts().map(([text]) => text)).toEqual(['Kalkulationseinstellungen gespeichert', 'Standardkatalog übernommen', 'Katalog gespeichert']);
  });
});

describe('SettingsView: e-mail', () => {
  const setup = (overrides: Partial<EmailSetup> = {}): EmailSetup => ({
    settings: null,
    version: null,
    password_set: false,
    templates: { by_kind: {} },
    templates_version: null,
    effective: [['invoice', { subject: 'Rechnung {{rechnungsnummer}}', body: 'Guten Tag' }]],
    placeholders: [['{{rechnungsnummer}}', 'Nummer der Rechnung']],
    ...overrides,
  });
  const stored = { host: 'smtp.example.com', port: 587, security: 'start_tls' as const, username: 'anna', from_address: 'anna@example.com', from_name: null, reply_to: null, bcc_self: true };

  it('moves the port only between the usual ones, and offers no test mail before an account is stored', async () => {
    mock.getEmailSetup.mockResolvedValue(setup());
    const { wrapper } = await openSettings('email');
    const port = () => (wrapper.get('input[name=port]').element as HTMLInputElement).value;
    await chooseTab(wrapper.get('[data-test=smtp]') as unknown as Wrapper, 'SSL/TLS (meist Port 465)');
    expect(port()).toBe('465');
    await chooseTab(wrapper.get('[data-test=smtp]') as unknown as Wrapper, 'STARTTLS (meist Port 587)');
    expect(port()).toBe('587');
    await wrapper.get('input[name=test_to]').setValue('anna@example.com');
    expect(buttonNamed(wrapper, 'Testmail senden').attributes('disabled')).toBeDefined();
  });

  it('keeps the stored password when the field is empty, and brings the stored templates back after saving the account', async () => {
    mock.getEmailSetup.mockResolvedValue(setup({ settings: stored, version: 2, password_set: true }));
    mock.updateEmailSettings.mockResolvedValue(3);
    const { wrapper } = await openSettings('email');
    expect(wrapper.get('[data-test=smtp]').text()).toContain('Gespeichert. Leer lassen, um es beizubehalten.');
    await chooseTab(wrapper.get('[data-test=email-templates]') as unknown as Wrapper, 'RN');
    await wrapper.get('input[name=template_subject]').setValue('Geändert');
    await buttonNamed(wrapper, 'Konto speichern').trigger('click');
    await flushPromises();
    expect(mock.updateEmailSettings).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 2, stored, null);
    expect((wrapper.get('input[name=template_subject]').element as HTMLInputElement).value).toBe('Rechnung {{rechnungsnummer}}');
    expect(wrapper.get('[data-test=smtp]').text()).toContain('Gespeichert. Leer lassen, um es beizubehalten.');
    expect(toastTexts()).toEqual([['E-Mail-Konto gespeichert', 'success']]);
  });
});

describe('SettingsView: backup', () => {
  const info = (counts: Record<string, number>) => ({
    directory: '/media/usb/korvanta-backup-20260301-100000-000',
    manifest: {
      format_version: 1,
      app_version: '0.4.0',
      created_at: '2026-03-01T10:00:00Z',
      workspace_id: 'w',
      organization_id: 'o',
      organization_name: 'Muster Dellentechnik',
      schema_version: 9,
      files: [],
      record_counts: counts,
    },
  });

  it('shows the backup made, and keeps it when the next folder choice is cancelled', async () => {
    mock.createBackup.mockResolvedValueOnce(info({ customer: 1 })).mockResolvedValueOnce(null);
    const { wrapper } = await openSettings('sicherung');
    await buttonNamed(wrapper, 'Sicherung erstellen …').trigger('click');
    await flushPromises();
    await buttonNamed(wrapper, 'Sicherung erstellen …').trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual([['Datensicherung erstellt und geprüft', 'success']]);
    expect(wrapper.get('[data-test=backup-counts]').text()).toBe(
      'Kunden: 1 · Fahrzeuge: 0 · Aufträge: 0 · Belege: 0 · Zahlungen: 0 · Exporte: 0 · Fotos: 0 ·',
    );
  });

  it('forgets a dismissed restore on both sides, and reloads the page 1,200 ms after a restore', async () => {
    const reload = vi.fn();
    vi.stubGlobal('location', { ...window.location, reload });
    mock.chooseBackupForRestore.mockResolvedValue(info({ customer: 3 }));
    mock.cancelRestore.mockResolvedValue(null);
    const { wrapper } = await openSettings('sicherung');
    const dialog = () => wrapper.findAll('dialog').find((d) => d.text() !== '');
    await buttonNamed(wrapper, 'Sicherung auswählen …').trigger('click');
    await flushPromises();
    expect(dialog()!.get('[data-test=restore-facts]').text()).toContain('Muster Dellentechnik');
    await buttonNamed(dialog()!, 'Abbrechen').trigger('click');
    await flushPromises();
    expect(mock.cancelRestore).toHaveBeenCalledTimes(1);
    expect(dialog()).toBeUndefined();

    vi.useFakeTimers();
    mock.confirmRestore.mockResolvedValue({ previous_database: '/data/korvanta.db.pre-restore-20260301' });
    await buttonNamed(wrapper, 'Sicherung auswählen …').trigger('click');
    await flushPromises();
    await buttonNamed(dialog()!, 'Wiederherstellen').trigger('click');
    await flushPromises();
    expect(mock.cancelRestore).toHaveBeenCalledTimes(1);
    expect(toastTexts()).toEqual([
      ['Datensicherung wiederhergestellt', 'success'],
      ['Bisherige Datenbank aufbewahrt: /data/korvanta.db.pre-restore-20260301', 'info'],
    ]);
    vi.advanceTimersByTime(1199);
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reload).toHaveBeenCalledTimes(1);
    vi.unstubAllGlobals();
  });
});

describe('SettingsView: accounting', () => {
  it('links the export menu, drops cleared accounts, and sends back the entries of removed tax codes', async () => {
    mock.getAccountMapping.mockResolvedValue({
      mapping: {
        receivables_account: '1400',
        revenue_account_by_tax_code: { DE19: '8400', OLD: '8300' },
        payment_account_by_method: { bank_transfer: '1200', cash: '1000' },
      },
      version: 2,
    });
    mock.getInvoicingConfig.mockResolvedValue(invoicingConfig());
    mock.updateAccountMapping.mockResolvedValue(3);
    const { wrapper } = await openSettings('buchhaltung');
    expect(wrapper.get('[data-test=accounting-notice] a').attributes('href')).toBe('/buchhaltung');
    const form = wrapper.get('[data-test=account-mapping]');
    expect(form.findAll('input').map((input) => input.attributes('name'))).toEqual([
      'receivables_account',
      'revenue_DE19',
      'revenue_DE7',
      'payment_cash',
      'payment_bank_transfer',
      'payment_card_external',
      'payment_other',
    ]);
    await form.get('input[name=payment_cash]').setValue('  ');
    await form.get('input[name=revenue_DE7]').setValue('8300 ');
    await buttonNamed(form, 'Kontenzuordnung speichern').trigger('click');
    await flushPromises();
    expect(mock.updateAccountMapping).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 2, {
      receivables_account: '1400',
      revenue_account_by_tax_code: { DE19: '8400', OLD: '8300', DE7: '8300 ' },
      payment_account_by_method: { bank_transfer: '1200' },
    });
    expect(toastTexts()).toEqual([['Kontenzuordnung gespeichert', 'success']]);
  });

  it('offers only the receivables and the four payment accounts without an invoicing configuration', async () => {
    mock.getAccountMapping.mockResolvedValue(null);
    mock.getInvoicingConfig.mockResolvedValue(null);
    const { wrapper } = await openSettings('buchhaltung');
    expect(wrapper.get('[data-test=account-mapping]').findAll('input')).toHaveLength(5);
  });
});

describe('SettingsView: the logo', () => {
  it('stores a chosen logo with the document settings, previews it, and releases the preview when the tab goes', async () => {
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:logo/1');
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    answerBusinessSettings();
    mock.getDocumentSettings.mockResolvedValue({ settings: { logo: null, repair_order_terms: 'AGB', estimate_note: null }, version: 1 });
    const logo = { sha256: 'ab'.repeat(32), media_type: 'image/png' as const };
    mock.chooseLogo.mockResolvedValueOnce(null).mockResolvedValueOnce(logo);
    mock.updateDocumentSettings.mockResolvedValue(2);
    mock.storedImage.mockResolvedValue(new ArrayBuffer(8));
    const { wrapper } = await openSettings('firma');
    const section = () => wrapper.get('[data-test=logo]');
    expect(section().text()).toContain('Kein Logo');
    await buttonNamed(section(), 'Logo auswählen …').trigger('click');
    await flushPromises();
    expect(mock.updateDocumentSettings).not.toHaveBeenCalled();
    await buttonNamed(section(), 'Logo auswählen …').trigger('click');
    await flushPromises();
    expect(mock.updateDocumentSettings).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 1, { logo, repair_order_terms: 'AGB', estimate_note: null });
    expect(mock.storedImage).toHaveBeenCalledWith(logo.sha256);
    expect(section().get('img').attributes('src')).toBe('blob:logo/1');
    expect(toastTexts()).toEqual([['Logo gespeichert', 'success']]);
    await chooseTab(wrapper, 'Allgemein');
    expect(revoke).toHaveBeenCalledWith('blob:logo/1');
    vi.restoreAllMocks();
  });
});
