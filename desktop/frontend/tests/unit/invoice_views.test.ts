import { flushPromises } from '@vue/test-utils';
import { describe, expect, it, vi } from 'vitest';
import { api } from '@/api/api';
import type { DocumentListItem, DraftListItem } from '@/api/types';
import { toasts } from '@/shell/toasts';
import DraftEditorView from '@/views/invoices/DraftEditorView.vue';
import InvoicesView from '@/views/invoices/InvoicesView.vue';
import { SCREENFUL } from '@/views/load_into';
import { customer, job } from './fixtures';
import {
  balance,
  draft,
  draftLine,
  draftPreview,
  invoicingConfig,
  issuedDocument,
  listedDocument,
  storedDraft,
} from './invoice_fixtures';
import { buttonNamed, deferred, mountView, ruleError, setUpViewTests, validationError, type Wrapper } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);
// A list's head callback, which the list views pass along.
const head = expect.any(Function);

const toastTexts = () => toasts.map((toast) => toast.text);
const openDialog = (wrapper: Wrapper) => {
  const found = wrapper.findAll('dialog').find((dialog) => dialog.text() !== '');
  if (!found) throw new Error('no open dialog');
  return found;
};
const OP_ID = /^[0-9a-f-]{36}$/;
// Documents numbered RE-H0 on, overdue since 2026-03-15.
const manyDocuments = (count: number) =>
  Array.from({ length: count }, (_, i) => listedDocument({ id: `h${i}`, document_number: `RE-H${i}` }));
const firstNumber = (wrapper: Wrapper) => wrapper.get('[data-test=documents] tbody tr td:first-child').text();

describe('InvoicesView', () => {
  it('asks for the documents of this calendar year and the drafts, and again for another year', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 4, 10, 12));
    mock.listDocuments.mockResolvedValue([]);
    mock.listDrafts.mockResolvedValue([]);
    const { wrapper } = await mountView(InvoicesView, { path: '/rechnungen' });
    expect(wrapper.findAll('select option').map((option) => option.text())).toEqual([
      '2026',
      '2025',
      '2024',
      '2023',
      '2022',
      '2021',
    ]);
    expect(wrapper.text()).toContain('Keine Rechnungen in 2026');
    await wrapper.get('select').setValue('2023');
    await flushPromises();
    expect(mock.listDocuments.mock.calls).toEqual([
      ['2026-01-01', '2026-12-31', head],
      ['2023-01-01', '2023-12-31', head],
    ]);
    expect(mock.listDrafts).toHaveBeenCalledTimes(2);
    expect(wrapper.text()).toContain('Keine Rechnungen in 2023');
  });

  it('shows the drafts badge 0 while loading, and keeps the lists when a reload fails', async () => {
    const documents = deferred<ReturnType<typeof listedDocument>[]>();
    mock.listDocuments.mockReturnValueOnce(documents.promise).mockRejectedValueOnce(ruleError('workspace_not_initialized'));
    mock.listDrafts.mockResolvedValue([draft(), draft({ id: 'd2' })]);
    const { wrapper } = await mountView(InvoicesView, { path: '/rechnungen' });
    const badge = () => wrapper.get('[role=tab]:nth-child(2) .segment-badge').text();
    expect(badge()).toBe('0');
    documents.resolve([listedDocument()]);
    await flushPromises();
    expect(badge()).toBe('2');
    await wrapper.get('select').setValue(String(new Date().getFullYear() - 1));
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Aktion nicht möglich (workspace_not_initialized).');
    expect(wrapper.findAll('[data-test=documents] tbody tr')).toHaveLength(1);
    expect(badge()).toBe('2');
  });

  it('shows the head of a long year at once, then the whole year', async () => {
    const documents = deferred<DocumentListItem[]>();
    mock.listDocuments.mockImplementationOnce((_from, _to, take) => {
      take?.(manyDocuments(40));
      return documents.promise;
    });
    mock.listDrafts.mockResolvedValue([]);
    const { wrapper } = await mountView(InvoicesView, { path: '/rechnungen' });
    expect(firstNumber(wrapper)).toBe('RE-H0');
    documents.resolve([listedDocument()]);
    await flushPromises();
    expect(wrapper.findAll('[data-test=documents] tbody tr')).toHaveLength(1);
    expect(firstNumber(wrapper)).toBe('RE-2026-0001');
  });

  it('puts back the documents shown before a head when the drafts fail, and shows no head after that', async () => {
    mock.listDocuments.mockResolvedValueOnce([listedDocument()]);
    mock.listDrafts.mockResolvedValueOnce([]);
    const { wrapper } = await mountView(InvoicesView, { path: '/rechnungen' });
    let late!: (documents: DocumentListItem[]) => void;
    mock.listDocuments.mockImplementationOnce((_from, _to, take) => {
      late = take!;
      take!(manyDocuments(40));
      return new Promise(() => {});
    });
    const drafts = deferred<DraftListItem[]>();
    mock.listDrafts.mockReturnValueOnce(drafts.promise);
    await wrapper.get('select').setValue(String(new Date().getFullYear() - 1));
    await flushPromises();
    expect(firstNumber(wrapper)).toBe('RE-H0');
    drafts.reject(ruleError('workspace_not_initialized'));
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Aktion nicht möglich (workspace_not_initialized).');
    expect(firstNumber(wrapper)).toBe('RE-2026-0001');
    late(manyDocuments(40));
    await flushPromises();
    expect(firstNumber(wrapper)).toBe('RE-2026-0001');
  });

  it('never shows the empty list of a head filtered to nothing', async () => {
    const documents = deferred<DocumentListItem[]>();
    mock.listDocuments.mockImplementationOnce((_from, _to, take) => {
      take?.(manyDocuments(40).map((one) => ({ ...one, due_date: null })));
      return documents.promise;
    });
    mock.listDrafts.mockResolvedValue([]);
    const { wrapper } = await mountView(InvoicesView, { path: '/rechnungen' });
    await wrapper.get('input[type=checkbox]').setValue(true);
    expect(wrapper.text()).not.toContain('Keine überfälligen');
    documents.resolve([]);
    await flushPromises();
    expect(wrapper.text()).toContain('Keine überfälligen');
  });

  it('shows no head that fills less than a screen of overdue documents', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 20, 12));
    mock.listDocuments.mockResolvedValueOnce([]);
    mock.listDrafts.mockResolvedValue([]);
    const { wrapper } = await mountView(InvoicesView, { path: '/rechnungen' });
    await wrapper.get('input[type=checkbox]').setValue(true);
    const documents = deferred<DocumentListItem[]>();
    mock.listDocuments.mockImplementationOnce((_from, _to, take) => {
      take?.([...manyDocuments(SCREENFUL - 1), ...manyDocuments(40).map((one) => ({ ...one, due_date: null }))]);
      return documents.promise;
    });
    await wrapper.get('select').setValue('2025');
    await flushPromises();
    expect(wrapper.text()).toContain('Keine überfälligen');
    expect(wrapper.find('[data-test=documents]').exists()).toBe(false);
    documents.resolve(manyDocuments(1));
    await flushPromises();
    expect(firstNumber(wrapper)).toBe('RE-H0');
  });

  it('switches tabs by replacing the query, and shows the drafts from the route', async () => {
    mock.listDocuments.mockResolvedValue([]);
    mock.listDrafts.mockResolvedValue([draft({ job_number: 'A-2026-0003', lines: [draftLine(), draftLine()] })]);
    const { wrapper, router } = await mountView(InvoicesView, { path: '/' });
    await router.push('/rechnungen');
    await wrapper.findAll('[role=tab]')[1]!.trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen?tab=entwuerfe');
    expect(wrapper.find('select').exists()).toBe(false);
    const cells = wrapper.findAll('[data-test=drafts] tbody td').map((cell) => cell.text());
    expect(cells.slice(0, 3)).toEqual(['Anna Muster', 'A-2026-0003', '2']);
    await wrapper.get('[data-test=drafts] tbody tr').trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/entwurf/d1');
    router.back();
    await flushPromises();
    // Back from the editor goes to the drafts tab, not to the issued tab the list opened on.
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen?tab=entwuerfe');
    await wrapper.findAll('[role=tab]')[0]!.trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen');
    router.back();
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/');
  });

  it('lists badges and amounts per kind, filters the overdue ones, and opens a row', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 20, 9));
    mock.listDocuments.mockResolvedValue([
      listedDocument({ id: 'late', document_number: 'RE-3', due_date: '2026-03-19', reminder_level: 'first' }),
      listedDocument({ id: 'today', document_number: 'RE-2', due_date: '2026-03-20' }),
      listedDocument({
        id: 'storno',
        kind: 'cancellation',
        document_number: 'ST-1',
        due_date: null,
        balance: balance({ state: 'paid', gross: -14280, paid: -14280, outstanding: 0 }),
      }),
    ]);
    mock.listDrafts.mockResolvedValue([]);
    const { wrapper, router } = await mountView(InvoicesView, { path: '/rechnungen' });
    const rows = () => wrapper.findAll('[data-test=documents] tbody tr');
    const late = rows()[0]!.findAll('td').map((cell) => cell.text());
    expect(late).toEqual(['RE-3', 'Rechnung', '01.03.2026', 'Anna Muster', 'A-2026-0001', 'OffenÜberfällig1. Mahnung', '142,80 €', '142,80 €']);
    expect(rows()[0]!.findAll('.pill').map((pill) => pill.classes())).toEqual([
      ['pill', 'tone-amber'],
      ['pill', 'tone-red'],
      ['pill', 'tone-slate'],
    ]);
    const storno = rows()[2]!.findAll('td').map((cell) => cell.text());
    expect(storno.slice(1)).toEqual(['Stornorechnung', '01.03.2026', 'Anna Muster', 'A-2026-0001', '', '−142,80 €', '']);
    await wrapper.get('input[type=checkbox]').setValue(true);
    expect(rows().map((row) => row.find('td').text())).toEqual(['RE-3']);
    await rows()[0]!.trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/beleg/late');
  });

  it('says when no invoice of the year is overdue', async () => {
    mock.listDocuments.mockResolvedValue([listedDocument({ due_date: null })]);
    mock.listDrafts.mockResolvedValue([]);
    const { wrapper } = await mountView(InvoicesView, { path: '/rechnungen' });
    await wrapper.get('input[type=checkbox]').setValue(true);
    expect(wrapper.text()).toContain(`Keine überfälligen Rechnungen in ${new Date().getFullYear()}`);
  });
});

describe('NewInvoiceDialog', () => {
  async function openNewDialog() {
    mock.listDocuments.mockResolvedValue([]);
    mock.listDrafts.mockResolvedValue([]);
    mock.listCustomers.mockResolvedValue([
      customer({ id: 'c1' }),
      customer({ id: 'c2', kind: 'business', company_name: 'Autohaus Nord' }),
    ]);
    mock.listJobs.mockResolvedValue([
      job({ id: 'j1', status: 'abgeschlossen' }),
      job({ id: 'j2', job_number: 'A-2026-0002', status: 'storniert' }),
    ]);
    const view = await mountView(InvoicesView, { path: '/rechnungen' });
    await buttonNamed(view.wrapper, 'Neue Rechnung').trigger('click');
    await flushPromises();
    return view;
  }

  it('offers the customers and every job but the cancelled ones, and creates an empty draft of today', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 20, 23, 30));
    const { wrapper, router } = await openNewDialog();
    expect(mock.listCustomers).toHaveBeenCalledWith('', false, head);
    expect(mock.listJobs).toHaveBeenCalledWith(null, head);
    const dialog = openDialog(wrapper);
    const [recipients, jobs] = dialog.findAll('select');
    expect(recipients!.findAll('option').map((option) => [option.text(), option.attributes('disabled') !== undefined])).toEqual([
      ['Bitte wählen …', true],
      ['Anna Muster', false],
      ['Autohaus Nord', false],
    ]);
    expect(jobs!.findAll('option').map((option) => option.text())).toEqual([
      '– ohne Auftrag –',
      'A-2026-0001 · Anna Muster · Abgeschlossen',
    ]);
    const create = buttonNamed(dialog, 'Entwurf anlegen');
    expect(create.attributes('disabled')).toBeDefined();
    await recipients!.setValue('c2');
    await jobs!.setValue('j1');
    mock.createDraft.mockResolvedValue(storedDraft({ id: 'd9' }));
    await create.trigger('click');
    await flushPromises();
    expect(mock.createDraft).toHaveBeenCalledWith(expect.stringMatching(OP_ID), {
      customer_id: 'c2',
      job_id: 'j1',
      service_date: '2026-03-20',
      lines: [],
      customer_notes: null,
      payment_terms_days: null,
    });
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/entwurf/d9');
  });

  it('offers the heads of both lists until the whole lists are in, and keeps a choice made from a head', async () => {
    const customers = deferred<ReturnType<typeof customer>[]>();
    const jobs = deferred<ReturnType<typeof job>[]>();
    mock.listCustomers.mockImplementationOnce((_search, _archived, take) => {
      take?.([customer({ id: 'c1' })]);
      return customers.promise;
    });
    mock.listJobs.mockImplementationOnce((_status, take) => {
      take?.([job({ id: 'j1' }), job({ id: 'j2', job_number: 'A-2026-0002', status: 'storniert' })]);
      return jobs.promise;
    });
    const { wrapper } = await openNewDialog();
    const dialog = openDialog(wrapper);
    const [recipients, jobPicker] = dialog.findAll('select');
    expect(recipients!.findAll('option').map((option) => option.text())).toEqual(['Bitte wählen …', 'Anna Muster']);
    expect(jobPicker!.findAll('option').map((option) => option.text())).toEqual(['– ohne Auftrag –', 'A-2026-0001 · Anna Muster · Anfrage']);
    await recipients!.setValue('c1');
    await jobPicker!.setValue('j1');
    customers.resolve([customer({ id: 'c1' }), customer({ id: 'c2', kind: 'business', company_name: 'Autohaus Nord' })]);
    jobs.resolve([job({ id: 'j1' }), job({ id: 'j3', job_number: 'A-2026-0003' })]);
    await flushPromises();
    expect(recipients!.findAll('option')).toHaveLength(3);
    expect(jobPicker!.findAll('option')).toHaveLength(3);
    expect((recipients!.element as HTMLSelectElement).value).toBe('c1');
    expect((jobPicker!.element as HTMLSelectElement).value).toBe('j1');
  });

  it('asks for the jobs once the customers’ first rows are in, or their list has failed', async () => {
    const customers = deferred<ReturnType<typeof customer>[]>();
    let takeHead: ((items: ReturnType<typeof customer>[]) => void) | undefined;
    mock.listCustomers.mockImplementationOnce((_search, _archived, take) => {
      takeHead = take as typeof takeHead;
      return customers.promise;
    });
    await openNewDialog();
    // The back end reads one list at a time: asked beside the jobs, the customers could wait for them.
    expect(mock.listJobs).not.toHaveBeenCalled();
    takeHead?.([customer({ id: 'c1' })]);
    expect(mock.listJobs).toHaveBeenCalledTimes(1);
    customers.resolve([customer({ id: 'c1' })]);
    await flushPromises();
    expect(mock.listJobs).toHaveBeenCalledTimes(1);

    mock.listJobs.mockClear();
    const failing = deferred<ReturnType<typeof customer>[]>();
    mock.listCustomers.mockImplementationOnce(() => failing.promise);
    await openNewDialog();
    expect(mock.listJobs).not.toHaveBeenCalled();
    failing.reject(new Error('cut short'));
    await flushPromises();
    expect(mock.listJobs).toHaveBeenCalledTimes(1);
  });

  it('drops a head and the choice made from it when the rest of its list fails', async () => {
    const jobs = deferred<ReturnType<typeof job>[]>();
    mock.listJobs.mockImplementationOnce((_status, take) => {
      take?.([job({ id: 'j1' })]);
      return jobs.promise;
    });
    const { wrapper } = await openNewDialog();
    const dialog = openDialog(wrapper);
    const jobPicker = dialog.findAll('select')[1]!;
    await jobPicker.setValue('j1');
    jobs.reject(new Error('cut short'));
    await flushPromises();
    expect(jobPicker.findAll('option').map((option) => option.text())).toEqual(['– ohne Auftrag –']);
    expect((jobPicker.element as HTMLSelectElement).selectedIndex).toBe(0);
    expect(dialog.find('[role=alert]').exists()).toBe(true);
    // The customers came whole and stay.
    expect(dialog.findAll('select')[0]!.findAll('option')).toHaveLength(3);
  });

  it('retries with the operation id of its opening and draws a new one when opened again', async () => {
    const { wrapper } = await openNewDialog();
    mock.createDraft.mockRejectedValue(ruleError('customer_archived'));
    const dialog = () => openDialog(wrapper);
    await dialog().findAll('select')[0]!.setValue('c1');
    await buttonNamed(dialog(), 'Entwurf anlegen').trigger('click');
    await flushPromises();
    expect(dialog().get('[role=alert]').text()).toBe('Der Kunde ist archiviert.');
    await buttonNamed(dialog(), 'Entwurf anlegen').trigger('click');
    await flushPromises();
    await buttonNamed(dialog(), 'Abbrechen').trigger('click');
    await buttonNamed(wrapper, 'Neue Rechnung').trigger('click');
    await flushPromises();
    expect(dialog().find('[role=alert]').exists()).toBe(false);
    expect((dialog().findAll('select')[0]!.element as HTMLSelectElement).value).toBe('');
    await dialog().findAll('select')[0]!.setValue('c1');
    await buttonNamed(dialog(), 'Entwurf anlegen').trigger('click');
    await flushPromises();
    const [first, retry, reopened] = mock.createDraft.mock.calls.map(([opId]) => opId);
    expect(retry).toBe(first);
    expect(reopened).not.toBe(first);
  });
});

// ---- The draft editor

async function openEditor(loaded: DraftListItem = draft(), setting = invoicingConfig()) {
  mock.getDraft.mockResolvedValue(loaded);
  mock.getInvoicingConfig.mockResolvedValue(setting);
  mock.getLineTemplates.mockResolvedValue({ templates: { items: [] }, version: null });
  mock.previewDraft.mockResolvedValue(draftPreview());
  return mountView(DraftEditorView, { props: { id: loaded.id }, path: `/rechnungen/entwurf/${loaded.id}` });
}

const rowInputs = (wrapper: Wrapper, index: number) => {
  const row = wrapper.findAll('.draft-lines tbody tr')[index]!;
  const inputs = row.findAll('input');
  return { description: row.get('textarea'), quantity: inputs[0]!, unit: inputs[1]!, price: inputs[2]!, discount: inputs[3]!, tax: row.get('select') };
};
const saveButton = (wrapper: Wrapper) => buttonNamed(wrapper, 'Speichern');
const issueButton = (wrapper: Wrapper) => buttonNamed(wrapper, 'Ausstellen');
const disabled = (element: { attributes(name: string): string | undefined }) => element.attributes('disabled') !== undefined;

describe('DraftEditorView: loading', () => {
  it('shows a loaded draft clean, with its inputs in display form, and previews its lines once', async () => {
    vi.useFakeTimers();
    const loaded = draft({
      lines: [draftLine({ quantity: '1.5', unit: null, unit_price: 123456, discount_percent: '2.5', tax_code: 'DE7' })],
      payment_terms_days: 30,
      customer_notes: 'Danke',
      job_id: 'j1',
      job_number: 'A-2026-0001',
    });
    mock.getJob.mockResolvedValue(job({ status: 'abgeschlossen', allowed_transitions: ['abgerechnet'] }));
    const { wrapper } = await openEditor(loaded);
    const row = rowInputs(wrapper, 0);
    expect([row.quantity, row.unit, row.price, row.discount, row.tax].map((input) => (input.element as HTMLInputElement).value)).toEqual([
      '1,5',
      '',
      '1234,56',
      '2,5',
      'DE7',
    ]);
    expect((wrapper.get('input[name=payment_terms_days]').element as HTMLInputElement).value).toBe('30');
    // Every column is named, the remove buttons' too (for a reader only).
    expect(wrapper.findAll('table.draft-lines th').map((heading) => heading.text()).at(-1)).toBe('Entfernen');
    expect(wrapper.get('header p').text()).toBe('Anna Muster · Auftrag A-2026-0001');
    expect(wrapper.find('[data-test=job-notice]').exists()).toBe(false);
    expect(disabled(saveButton(wrapper))).toBe(true);
    expect(wrapper.get('[data-test=totals]').text()).toBe('Summen erscheinen, sobald alle Eingaben gültig sind.');
    vi.advanceTimersByTime(250);
    await flushPromises();
    expect(mock.previewDraft.mock.calls).toEqual([[loaded.lines]]);
    expect(wrapper.get('[data-test=line-net]').text()).toBe('120,00 €');
    expect(wrapper.get('[data-test=totals]').text()).toBe('Netto120,00 €19 % USt auf 120,00 €22,80 €Gesamt142,80 €');
  });

  it('gives a draft without lines one empty row when the configuration exists, which makes it dirty', async () => {
    const { wrapper } = await openEditor(draft({ lines: [] }));
    const row = rowInputs(wrapper, 0);
    expect([row.description, row.quantity, row.unit, row.price, row.discount, row.tax].map((input) => (input.element as HTMLInputElement).value)).toEqual([
      '',
      '1',
      'Stk',
      '',
      '0',
      'DE19',
    ]);
    expect(row.price.classes()).toContain('input-error');
    expect(disabled(saveButton(wrapper))).toBe(false);
  });

  it('opens a draft issued already as its document, without showing the editor', async () => {
    const { wrapper, router } = await openEditor(draft({ status: 'issued', issued_document_id: 'i7' }));
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/beleg/i7');
    expect(wrapper.find('h1').exists()).toBe(false);
    expect(mock.getLineTemplates).not.toHaveBeenCalled();
  });

  it('shows only the error when the draft cannot be read', async () => {
    mock.getDraft.mockRejectedValue(new (await import('@/api/command_error')).CommandError({ kind: 'not_found', code: 'invoice_draft', message: 'x' }));
    mock.getInvoicingConfig.mockResolvedValue(null);
    const { wrapper } = await mountView(DraftEditorView, { props: { id: 'gone' } });
    expect(wrapper.text()).toBe('Der Datensatz wurde nicht gefunden.');
  });

  it('without a configuration: the notice links the two settings tabs, and nothing can be added, previewed or issued', async () => {
    vi.useFakeTimers();
    mock.getLineTemplates.mockResolvedValue({
      templates: { items: [{ key: 't1', description: 'Pauschale', unit: null, unit_price: 5000, tax_code: null }] },
      version: 1,
    });
    mock.getDraft.mockResolvedValue(draft({ lines: [] }));
    mock.getInvoicingConfig.mockResolvedValue(null);
    const { wrapper } = await mountView(DraftEditorView, { props: { id: 'd1' } });
    const notice = wrapper.get('[data-test=config-notice]');
    expect(notice.text()).toBe('Die Rechnungsstellung ist noch nicht eingerichtet: bitte Ihre Firmendaten und die Steuersätze festlegen.');
    expect(notice.findAll('a').map((link) => [link.text(), link.attributes('href')])).toEqual([
      ['Firmendaten', '/einstellungen?tab=firma'],
      ['Steuersätze', '/einstellungen?tab=allgemein'],
    ]);
    expect(wrapper.findAll('.draft-lines tbody tr')).toHaveLength(0);
    expect(disabled(buttonNamed(wrapper, 'Position'))).toBe(true);
    expect(disabled(wrapper.get('select[aria-label="Position aus Vorlage einfügen"]'))).toBe(true);
    expect(disabled(issueButton(wrapper))).toBe(true);
    vi.advanceTimersByTime(1000);
    expect(mock.previewDraft).not.toHaveBeenCalled();
  });
});

describe('DraftEditorView: editing', () => {
  it('asks for the preview 250 ms after the last change, never while an input is invalid, and shows only the latest answer', async () => {
    vi.useFakeTimers();
    const { wrapper } = await openEditor();
    vi.advanceTimersByTime(250);
    await flushPromises();
    mock.previewDraft.mockClear();
    const first = deferred<ReturnType<typeof draftPreview>>();
    const second = deferred<ReturnType<typeof draftPreview>>();
    mock.previewDraft.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const quantity = rowInputs(wrapper, 0).quantity;
    await quantity.setValue('2');
    vi.advanceTimersByTime(200);
    await quantity.setValue('1,12345');
    vi.advanceTimersByTime(1000);
    expect(mock.previewDraft).not.toHaveBeenCalled();
    expect(quantity.classes()).toContain('input-error');
    expect(wrapper.get('[data-test=totals]').text()).toBe('Summen erscheinen, sobald alle Eingaben gültig sind.');
    await quantity.setValue('3');
    vi.advanceTimersByTime(249);
    expect(mock.previewDraft).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    await quantity.setValue('4');
    vi.advanceTimersByTime(250);
    expect(mock.previewDraft.mock.calls.map(([lines]) => lines[0]!.quantity)).toEqual(['3', '4']);
    second.resolve(draftPreview({ totals: { net: 48000, tax: 9120, gross: 57120 } }));
    await flushPromises();
    first.resolve(draftPreview({ totals: { net: 36000, tax: 6840, gross: 42840 } }));
    await flushPromises();
    expect(wrapper.get('[data-test=totals]').text()).toContain('571,20 €');
  });

  it('clears the preview silently when it fails', async () => {
    vi.useFakeTimers();
    const { wrapper } = await openEditor();
    vi.advanceTimersByTime(250);
    await flushPromises();
    mock.previewDraft.mockRejectedValue(validationError([{ field: 'lines.tax_code', code: 'unknown' }]));
    await rowInputs(wrapper, 0).quantity.setValue('2');
    vi.advanceTimersByTime(250);
    await flushPromises();
    expect(wrapper.get('[data-test=totals]').text()).toBe('Summen erscheinen, sobald alle Eingaben gültig sind.');
    expect(wrapper.find('[role=alert]').exists()).toBe(false);
  });

  it('adds lines empty or from a template, with a known tax code or else the first, and removes them at once', async () => {
    mock.getLineTemplates.mockResolvedValue({
      templates: {
        items: [
          { key: 't1', description: 'Anfahrt', unit: 'km', unit_price: 45, tax_code: 'DE7' },
          { key: 't2', description: 'Pauschale', unit: null, unit_price: 5000, tax_code: 'ALT' },
        ],
      },
      version: 1,
    });
    mock.getDraft.mockResolvedValue(draft());
    mock.getInvoicingConfig.mockResolvedValue(invoicingConfig());
    mock.previewDraft.mockResolvedValue(draftPreview());
    const { wrapper } = await mountView(DraftEditorView, { props: { id: 'd1' } });
    const picker = wrapper.get('select[aria-label="Position aus Vorlage einfügen"]');
    await picker.setValue('t1');
    await picker.setValue('t2');
    await buttonNamed(wrapper, 'Position').trigger('click');
    expect((picker.element as HTMLSelectElement).value).toBe('');
    const values = (index: number) => {
      const row = rowInputs(wrapper, index);
      return [row.description, row.quantity, row.unit, row.price, row.discount, row.tax].map((input) => (input.element as HTMLInputElement).value);
    };
    expect([values(1), values(2), values(3)]).toEqual([
      ['Anfahrt', '1', 'km', '0,45', '0', 'DE7'],
      ['Pauschale', '1', '', '50,00', '0', 'DE19'],
      ['', '1', 'Stk', '', '0', 'DE19'],
    ]);
    expect(wrapper.findAll('.draft-lines textarea').map((area) => area.attributes('aria-label'))).toEqual([
      'Beschreibung Position 1',
      'Beschreibung Position 2',
      'Beschreibung Position 3',
      'Beschreibung Position 4',
    ]);
    await wrapper.findAll('.draft-lines tbody tr')[1]!.get('button').trigger('click');
    const descriptions = wrapper.findAll('.draft-lines textarea').map((area) => (area.element as HTMLTextAreaElement).value);
    expect(descriptions).toEqual(['Dellen entfernen', 'Pauschale', '']);
  });
});

describe('DraftEditorView: saving', () => {
  it('sends nothing while an input is invalid, and says so', async () => {
    const { wrapper } = await openEditor();
    await rowInputs(wrapper, 0).price.setValue('12,345');
    await saveButton(wrapper).trigger('click');
    await flushPromises();
    expect(mock.updateDraft).not.toHaveBeenCalled();
    expect(wrapper.get('[role=alert]').text()).toBe('Bitte die rot markierten Eingaben korrigieren.');
  });

  it('sends the data at the draft version, is clean afterwards, and saves the next time at the new version', async () => {
    const { wrapper } = await openEditor(draft({ version: 2 }));
    await rowInputs(wrapper, 0).price.setValue('1.234,56');
    await rowInputs(wrapper, 0).discount.setValue('');
    await wrapper.get('input[name=payment_terms_days]').setValue(' 14 ');
    mock.updateDraft.mockResolvedValue(storedDraft({ version: 3 }));
    await saveButton(wrapper).trigger('click');
    await flushPromises();
    expect(mock.updateDraft).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'd1', 2, {
      customer_id: 'c1',
      job_id: null,
      service_date: '2026-03-20',
      lines: [draftLine({ unit_price: 123456, discount_percent: '0' })],
      customer_notes: null,
      payment_terms_days: 14,
    });
    expect(toastTexts()).toEqual(['Entwurf gespeichert']);
    expect(disabled(saveButton(wrapper))).toBe(true);
    await wrapper.get('textarea[name=customer_notes]').setValue('Danke');
    await saveButton(wrapper).trigger('click');
    await flushPromises();
    expect(mock.updateDraft.mock.calls[1]!.slice(1, 3)).toEqual(['d1', 3]);
    expect(mock.updateDraft.mock.calls[1]![0]).not.toBe(mock.updateDraft.mock.calls[0]![0]);
  });

  it('shows the back end field errors in the list and at the service date', async () => {
    const { wrapper } = await openEditor();
    await wrapper.get('input[name=service_date]').setValue('');
    mock.updateDraft.mockRejectedValue(
      validationError([
        { field: 'service_date', code: 'required' },
        { field: 'lines.description', code: 'required' },
      ]),
    );
    await saveButton(wrapper).trigger('click');
    await flushPromises();
    expect(wrapper.findAll('[role=alert] li').map((item) => item.text())).toEqual([
      'Leistungsdatum: Pflichtfeld',
      'Positionen: Beschreibung: Pflichtfeld',
    ]);
    expect(wrapper.get('input[name=service_date]').classes()).toContain('input-error');
    expect(mock.updateDraft.mock.calls[0]![3].service_date).toBeNull();
  });
});

describe('DraftEditorView: issuing, discarding and the job', () => {
  it('saves a dirty draft first and issues at the saved version with today after the confirmation', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 2, 20, 23, 45));
    const { wrapper, router } = await openEditor(draft({ version: 2 }));
    await rowInputs(wrapper, 0).description.setValue('Hagelschaden');
    vi.advanceTimersByTime(250);
    await flushPromises();
    mock.updateDraft.mockResolvedValue(storedDraft({ version: 3 }));
    await issueButton(wrapper).trigger('click');
    await flushPromises();
    expect(mock.updateDraft).toHaveBeenCalledTimes(1);
    expect(toastTexts()).toEqual([]);
    const dialog = openDialog(wrapper);
    expect(dialog.text()).toContain('Rechnung ausstellen?');
    expect(dialog.findAll('strong').map((bold) => bold.text())).toEqual(['20.03.2026', 'unveränderlich', '142,80 €']);
    expect(dialog.text()).toContain(
      'Die Rechnung erhält die nächste Rechnungsnummer und das Datum 20.03.2026. Danach ist sie unveränderlich.',
    );
    mock.issueInvoice.mockResolvedValue(issuedDocument({ id: 'i5', document_number: 'RE-2026-0005' }));
    await buttonNamed(dialog, 'Verbindlich ausstellen').trigger('click');
    await flushPromises();
    expect(mock.issueInvoice).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'd1', 3, '2026-03-20');
    expect(toastTexts()).toEqual(['Rechnung RE-2026-0005 ausgestellt']);
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/beleg/i5');
  });

  it('issues nothing and opens no confirmation when the save first fails', async () => {
    const { wrapper } = await openEditor();
    await rowInputs(wrapper, 0).description.setValue('Neu');
    mock.updateDraft.mockRejectedValue(ruleError('job_cancelled'));
    await issueButton(wrapper).trigger('click');
    await flushPromises();
    expect(wrapper.findAll('dialog').every((dialog) => dialog.text() === '')).toBe(true);
    expect(wrapper.get('[role=alert]').text()).toBe('Der Auftrag ist storniert.');
    expect(mock.issueInvoice).not.toHaveBeenCalled();
  });

  it('closes the confirmation and shows the rule when issuing is refused', async () => {
    const { wrapper } = await openEditor();
    mock.issueInvoice.mockRejectedValue(ruleError('job_not_completed'));
    await issueButton(wrapper).trigger('click');
    await flushPromises();
    expect(mock.updateDraft).not.toHaveBeenCalled();
    await buttonNamed(openDialog(wrapper), 'Verbindlich ausstellen').trigger('click');
    await flushPromises();
    expect(wrapper.findAll('dialog').every((dialog) => dialog.text() === '')).toBe(true);
    expect(wrapper.get('[role=alert]').text()).toBe(
      'Der Auftrag muss abgeschlossen sein, bevor eine Rechnung ausgestellt werden kann.',
    );
  });

  it('closes the job from its notice, reads it again and drops the notice', async () => {
    mock.getJob
      .mockResolvedValueOnce(job({ id: 'j1', version: 4, status: 'in_bearbeitung', allowed_transitions: ['qualitaetskontrolle', 'abgeschlossen'] }))
      .mockResolvedValueOnce(job({ id: 'j1', version: 5, status: 'abgeschlossen', allowed_transitions: ['abgerechnet'] }));
    const { wrapper } = await openEditor(draft({ job_id: 'j1', job_number: 'A-2026-0001' }));
    const notice = wrapper.get('[data-test=job-notice]');
    expect(notice.text()).toContain(
      'Auftrag A-2026-0001 ist noch „In Bearbeitung“. Eine Rechnung kann erst ausgestellt werden, wenn der Auftrag abgeschlossen ist.',
    );
    mock.changeJobStatus.mockResolvedValue(job());
    await buttonNamed(notice, 'Auftrag abschließen').trigger('click');
    await flushPromises();
    expect(mock.changeJobStatus).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'j1', 4, 'abgeschlossen');
    expect(mock.getJob).toHaveBeenCalledTimes(2);
    expect(wrapper.find('[data-test=job-notice]').exists()).toBe(false);
    expect(toastTexts()).toEqual(['Auftrag A-2026-0001 abgeschlossen']);
  });

  it('disables the discard confirmation while the discard runs, then opens the drafts tab', async () => {
    const { wrapper, router } = await openEditor(draft({ version: 6 }));
    await buttonNamed(wrapper, 'Verwerfen').trigger('click');
    const dialog = openDialog(wrapper);
    expect(dialog.text()).toContain('Der Entwurf wird gelöscht. Ausgestellte Rechnungen sind davon nicht betroffen.');
    const discarded = deferred<null>();
    mock.discardDraft.mockReturnValue(discarded.promise);
    const confirm = buttonNamed(dialog, 'Verwerfen');
    await confirm.trigger('click');
    expect(disabled(confirm)).toBe(true);
    await confirm.trigger('click');
    expect(mock.discardDraft).toHaveBeenCalledTimes(1);
    expect(mock.discardDraft).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'd1', 6);
    discarded.resolve(null);
    await flushPromises();
    expect(toastTexts()).toEqual(['Entwurf verworfen']);
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen?tab=entwuerfe');
  });
});
