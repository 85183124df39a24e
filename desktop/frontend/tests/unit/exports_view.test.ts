import { flushPromises } from '@vue/test-utils';
import { describe, expect, it, vi } from 'vitest';
import { api } from '@/api/api';
import { CommandError } from '@/api/command_error';
import type { ExportIssue, ExportManifest, ExportPreview } from '@/api/types';
import { setLocale } from '@/i18n';
import { toasts } from '@/shell/toasts';
import { defaultRequest, errorLine, exportAllowed, warningLine } from '@/views/exports/export_rules';
import ExportsView from '@/views/ExportsView.vue';
import { buttonNamed, deferred, mountView, ruleError, setUpViewTests } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);
const toastTexts = () => toasts.map((toast) => [toast.text, toast.tone]);

const issue = (code: string, detail: string | null, reference: string | null): ExportIssue => ({
  code,
  detail,
  source: reference === null ? null : { source_type: 'issued_document', source_id: 'd1', reference },
});

const preview = (overrides: Partial<ExportPreview> = {}): ExportPreview => ({
  request: defaultRequest(new Date()),
  row_count: 3,
  totals: {
    document_count: 2,
    payment_count: 1,
    documents_gross: 23_800,
    payments_total: 11_900,
    by_tax_code: [{ tax_code: 'DE19', tax_rate_percent: '19.5', net: 20_000, tax: 3_900, gross: 23_900 }],
  },
  validation: { errors: [], warnings: [] },
  previous_exports: [],
  file_name: 'buchungen.csv',
  content_sha256: 'ab'.repeat(32),
  ...overrides,
});

const manifest = (overrides: Partial<ExportManifest> = {}): ExportManifest =>
  ({
    id: 'x1',
    row_count: 3,
    created_at: '2026-03-05T09:30:00Z',
    request: { period_from: '2026-03-01', period_to: '2026-03-05', include_payments: true, confirm_reexport: false },
    totals: preview().totals,
    reexport_of: [],
    ...overrides,
  }) as ExportManifest;

describe('export rules', () => {
  it.each([
    ['an error with detail and source', 'error', issue('unmapped_tax_code', 'DE19', 'RE-2026-0001'), 'Kein Erlöskonto für Steuerschlüssel „DE19“ – RE-2026-0001'],
    ['an error without either', 'error', issue('unsupported_snapshot_version', null, null), 'Belegformat wird nicht unterstützt'],
    ['a warning with detail and source', 'warning', issue('records_already_exported', '1 earlier export(s)', 'RE-2026-0002'), 'Belege wurden bereits exportiert (1 earlier export(s)) – RE-2026-0002'],
    ['a warning with a source only', 'warning', issue('cancels_document_from_earlier_period', null, 'ST-0001'), 'Storno bezieht sich auf Rechnung aus früherem Zeitraum – ST-0001'],
    ['an unknown code', 'warning', issue('brand_new_check', 'x', null), 'brand_new_check (x)'],
  ] as const)('words %s', (_name, severity, finding, line) => {
    expect(severity === 'error' ? errorLine(finding) : warningLine(finding)).toBe(line);
  });

  it('quotes an error detail as the language quotes', () => {
    setLocale('en');
    expect(errorLine(issue('unmapped_payment_method', 'cash', null))).toBe('No account for payment method “cash”');
  });

  it.each([
    ['rows and no findings', {}, false, false, true],
    ['while busy', {}, false, true, false],
    ['no rows, no errors', { row_count: 0 }, false, false, false],
    ['an error', { validation: { errors: [issue('unmapped_tax_code', null, null)], warnings: [] } }, false, false, false],
    ['a warning only', { validation: { errors: [], warnings: [issue('no_account_mapping', null, null)] } }, false, false, true],
    ['earlier exports, unconfirmed', { previous_exports: [{ id: 'x0', created_at: '', file_name: '' }] }, false, false, false],
    ['earlier exports, confirmed', { previous_exports: [{ id: 'x0', created_at: '', file_name: '' }] }, true, false, true],
  ] as const)('allows the export with %s: %s', (_name, overrides, confirmed, busy, allowed) => {
    expect(exportAllowed(preview(overrides as Partial<ExportPreview>), confirmed, busy)).toBe(allowed);
  });

  it.each([
    [new Date(2026, 2, 1, 0, 10), '2026-03-01', '2026-03-01'],
    [new Date(2026, 11, 31, 23, 50), '2026-12-01', '2026-12-31'],
  ])('requests from the first of the month to today on %s', (today, from, to) => {
    expect(defaultRequest(today)).toEqual({ period_from: from, period_to: to, include_payments: true, confirm_reexport: false });
  });
});

async function openExports(history: ExportManifest[] = []) {
  mock.exportHistory.mockResolvedValue(history);
  mock.getAccountMapping.mockResolvedValue(null);
  mock.getInvoicingConfig.mockResolvedValue(null);
  return (await mountView(ExportsView)).wrapper;
}

type View = Awaited<ReturnType<typeof openExports>>;
const createButton = (wrapper: View) => buttonNamed(wrapper, 'Export erstellen und speichern');

async function previewWith(wrapper: View, answer: ExportPreview) {
  mock.previewExport.mockResolvedValueOnce(answer);
  await buttonNamed(wrapper, 'Vorschau').trigger('click');
  await flushPromises();
}

describe('ExportsView', () => {
  it('shows the notice, the totals and the findings of a preview', async () => {
    const wrapper = await openExports();
    expect(wrapper.get('[data-test=csv-notice] strong').text()).toBe('kein DATEV-Importformat');
    expect(wrapper.get('[data-test=export-history]').text()).toContain('Noch keine Exporte.');
    expect(wrapper.find('[data-test=account-mapping]').exists()).toBe(true);
    await previewWith(
      wrapper,
      preview({
        validation: {
          errors: [issue('unmapped_tax_code', 'DE19', 'RE-1')],
          warnings: [issue('no_account_mapping', null, null)],
        },
      }),
    );
    expect(mock.previewExport).toHaveBeenCalledWith(defaultRequest(new Date()));
    expect(wrapper.findAll('[data-test=tile]').map((tile) => tile.text())).toEqual([
      'Zeilen3',
      'Belege2',
      'Belege brutto238,00 €',
      'Zahlungen (1)119,00 €',
    ]);
    const tax = wrapper.get('[data-test=tax-totals]');
    expect(tax.findAll('tr').map((row) => row.findAll('th, td').map((cell) => cell.text()))).toEqual([
      ['Steuerschlüssel', 'Satz', 'Netto', 'Steuer', 'Brutto'],
      ['DE19', '19,5 %', '200,00 €', '39,00 €', '239,00 €'],
    ]);
    expect(wrapper.get('[data-test=export-errors]').text()).toBe('Kein Erlöskonto für Steuerschlüssel „DE19“ – RE-1');
    expect(wrapper.get('[data-test=export-warnings]').text()).toBe('Keine Kontenzuordnung hinterlegt. Kontospalten bleiben leer.');
    expect(createButton(wrapper).attributes('disabled')).toBeDefined();
  });

  it('asks again for the confirmation of a re-export after every preview', async () => {
    const wrapper = await openExports();
    const again = preview({ previous_exports: [{ id: 'x0', created_at: '2026-03-01T10:00:00Z', file_name: 'a.csv' }] });
    await previewWith(wrapper, again);
    expect(createButton(wrapper).attributes('disabled')).toBeDefined();
    await wrapper.get('input[name=confirm_reexport]').setValue(true);
    expect(createButton(wrapper).attributes('disabled')).toBeUndefined();
    await previewWith(wrapper, again);
    expect((wrapper.get('input[name=confirm_reexport]').element as HTMLInputElement).checked).toBe(false);
    expect(createButton(wrapper).attributes('disabled')).toBeDefined();
  });

  it('keeps the operation of a refused export for the next click, then stores, lists and saves it', async () => {
    const wrapper = await openExports();
    await previewWith(wrapper, preview({ previous_exports: [{ id: 'x0', created_at: '', file_name: '' }] }));
    await wrapper.get('input[name=confirm_reexport]').setValue(true);
    mock.executeExport
      .mockRejectedValueOnce(ruleError('export_reconciliation_failed'))
      .mockResolvedValueOnce(manifest({ id: 'x2', row_count: 3, reexport_of: ['x0'] }));
    await createButton(wrapper).trigger('click');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Die Abstimmung der Summen ist fehlgeschlagen. Es wurde nichts exportiert.');

    mock.exportHistory.mockResolvedValue([manifest({ id: 'x2', reexport_of: ['x0'] }), manifest({ id: 'x0' })]);
    mock.saveExport.mockResolvedValueOnce(null);
    await createButton(wrapper).trigger('click');
    await flushPromises();
    const [first, second] = mock.executeExport.mock.calls;
    expect(second![0]).toBe(first![0]);
    expect(second![1]).toEqual({ ...defaultRequest(new Date()), confirm_reexport: true });
    expect(mock.saveExport).toHaveBeenCalledWith('x2');
    // The cancelled save dialog adds nothing to the creation's toast.
    expect(toastTexts()).toEqual([['Export erstellt (3 Zeilen)', 'success']]);
    expect(wrapper.find('[data-test=export-preview]').exists()).toBe(false);
    expect(wrapper.find('[role=alert]').exists()).toBe(false);
    const notes = wrapper.findAll('[data-test=export-history] tbody tr').map((row) => row.findAll('td')[4]!.text());
    expect(notes).toEqual(['Erneuter Export', '']);
  });

  it('draws a new operation for the export after each preview', async () => {
    const wrapper = await openExports();
    mock.executeExport.mockRejectedValue(ruleError('nothing_to_export'));
    await previewWith(wrapper, preview());
    await createButton(wrapper).trigger('click');
    await flushPromises();
    await previewWith(wrapper, preview());
    await createButton(wrapper).trigger('click');
    await flushPromises();
    const [first, second] = mock.executeExport.mock.calls;
    expect(second![0]).not.toBe(first![0]);
  });

  it.each([
    ['the start', 'input[name=period_from]', '2026-01-01'],
    ['the end', 'input[name=period_to]', '2026-01-31'],
    ['the payments box', 'input[name=include_payments]', false],
  ] as const)('takes the preview away when %s changes, also one still on its way', async (_name, selector, value) => {
    const wrapper = await openExports();
    await previewWith(wrapper, preview());
    await wrapper.get(selector).setValue(value);
    expect(wrapper.find('[data-test=export-preview]').exists()).toBe(false);

    const late = deferred<ExportPreview>();
    mock.previewExport.mockReturnValueOnce(late.promise);
    await buttonNamed(wrapper, 'Vorschau').trigger('click');
    await wrapper.get('input[name=period_to]').setValue('2026-02-28');
    late.resolve(preview());
    await flushPromises();
    expect(wrapper.find('[data-test=export-preview]').exists()).toBe(false);
    expect(buttonNamed(wrapper, 'Vorschau').attributes('disabled')).toBeUndefined();
  });

  it('saves an export again from the history and tells where', async () => {
    const wrapper = await openExports([manifest({ id: 'x7' })]);
    const row = wrapper.get('[data-test=export-history] tbody tr');
    expect(row.findAll('td').map((cell) => cell.text()).slice(1, 4)).toEqual(['01.03.2026 – 05.03.2026', '3', '238,00 €']);
    mock.saveExport.mockResolvedValueOnce('/home/anna/buchungen.csv').mockRejectedValueOnce(new CommandError({ kind: 'io', code: 'io', message: 'disk full' }));
    await buttonNamed(row, 'Speichern').trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual([['Gespeichert: /home/anna/buchungen.csv', 'success']]);
    await buttonNamed(row, 'Speichern').trigger('click');
    await flushPromises();
    expect(mock.saveExport.mock.calls).toEqual([['x7'], ['x7']]);
    expect(wrapper.get('[role=alert]').text()).toBe('Datei konnte nicht geöffnet oder gespeichert werden (disk full).');
  });

  it('keeps the page usable with an empty history when the history fails to load', async () => {
    mock.exportHistory.mockRejectedValue(new CommandError({ kind: 'unavailable', code: 'database_unavailable', message: 'database is not open' }));
    mock.getAccountMapping.mockResolvedValue(null);
    mock.getInvoicingConfig.mockResolvedValue(null);
    const { wrapper } = await mountView(ExportsView);
    expect(wrapper.get('[role=alert]').text()).toBe('Die Datenbank ist nicht geöffnet.');
    expect(wrapper.get('[data-test=export-history]').text()).toContain('Noch keine Exporte.');
  });
});
