import { flushPromises } from '@vue/test-utils';
import { describe, expect, it, vi } from 'vitest';
import { nextTick } from 'vue';
import { api } from '@/api/api';
import { CommandError } from '@/api/command_error';
import type { AuditEntry, CaseRecord, DocumentListItem, DraftListItem, JobListItem } from '@/api/types';
import { setLocale } from '@/i18n';
import { toasts } from '@/shell/toasts';
import CaseView from '@/views/case/CaseView.vue';
import JobForm from '@/views/jobs/JobForm.vue';
import { newJobData } from '@/views/jobs/new_job';
import { calculation, caseRecord, totals } from './case_fixtures';
import { job } from './fixtures';
import { buttonNamed, dialogHost, mountRouted, ruleError, setUpViewTests, validationError, type Wrapper } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);

async function openCase(record: CaseRecord = caseRecord(), query = '') {
  mock.getCase.mockResolvedValue(record);
  return mountRouted(CaseView, { props: { id: record.job.id }, path: `/auftraege/${record.job.id}${query}` });
}

const selectedTab = (wrapper: Wrapper) => wrapper.get('[role=tab][aria-selected=true]').text();
const saveButton = (wrapper: Wrapper) => wrapper.get('[data-test=totals-bar] .btn-primary');
const toastTexts = () => toasts.map((toast) => toast.text);
const deferred = <T>() => {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
};

describe('CaseView frame', () => {
  it.each([
    ['', 'Info'],
    ['?tab=xyz', 'Info'],
    ['?tab=lack', 'Lack'],
    ['?tab=rechnungen', 'Rechnungen & Verlauf'],
  ])('opens %j on the tab %s', async (query, label) => {
    mock.listDocuments.mockResolvedValue([]);
    mock.listDrafts.mockResolvedValue([]);
    mock.auditTrail.mockResolvedValue([]);
    const { wrapper } = await openCase(caseRecord(), query);
    expect(selectedTab(wrapper)).toBe(label);
  });

  it('keeps only the tab in the route when another one is chosen', async () => {
    const { wrapper, router } = await openCase(caseRecord(), '?tab=info&auftrag=x');
    await wrapper.findAll('[role=tab]').find((tab) => tab.text() === 'Teile')!.trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/auftraege/j1?tab=teile');
    expect(selectedTab(wrapper)).toBe('Teile');
  });

  it('shows only the error when the case cannot be loaded', async () => {
    mock.getCase.mockRejectedValue(new CommandError({ kind: 'not_found', code: 'not_found', message: 'job' }));
    const { wrapper } = await mountRouted(CaseView, { props: { id: 'gone' }, path: '/auftraege/gone' });
    expect(wrapper.text()).toBe('Der Datensatz wurde nicht gefunden.');
  });

  it('embedded, has no header or tabs of its own and follows the tab it is given', async () => {
    mock.getCase.mockResolvedValue(caseRecord());
    const { wrapper } = await mountRouted(CaseView, {
      props: { id: 'j1', embedded: true, activeTab: 'teile' },
      path: '/fahrzeuge/v1?tab=teile',
    });
    expect(wrapper.findAll('[role=tab]')).toEqual([]);
    expect(wrapper.find('h1').exists()).toBe(false);
    expect(wrapper.find('[data-test=parts]').exists() || wrapper.text().includes('Keine Ersatzteile hinzugefügt')).toBe(true);
  });

  it.each<[string, JobListItem['status'], string, string | null]>([
    ['a cancelled case is read-only', 'storniert', '?tab=arbeiten', 'Der Auftrag ist storniert. Die Kalkulation kann nicht mehr geändert werden.'],
    ['a billed case is read-only', 'abgerechnet', '?tab=kalkulation', 'Der Auftrag ist abgerechnet. Die Kalkulation kann nicht mehr geändert werden.'],
    ['an open case is not', 'kalkulation', '?tab=kalkulation', null],
  ])('%s', async (_name, status, query, notice) => {
    const { wrapper } = await openCase(caseRecord({ job: job({ id: 'j1', status, allowed_transitions: [] }) }), query);
    expect(wrapper.find('.notice-amber').exists() ? wrapper.get('.notice-amber').text() : null).toBe(notice);
    expect(wrapper.find('[data-test=totals-bar] .btn-primary').exists()).toBe(notice === null);
    expect(wrapper.findAll('fieldset').every((fieldset) => fieldset.attributes('disabled') !== undefined)).toBe(notice !== null);
  });
  it('hands the photo tab the panels of the working copy and recounts its photos without reloading the case', async () => {
    const panel = (name: 'dach' | 'tuer_vl') => ({ panel: name, aluminium: false, adhesive: false, dent_count: null, pricing: { kind: 'price' as const, amount: 0 }, note: null });
    mock.listPhotos.mockResolvedValue([]);
    mock.importPhotos.mockResolvedValue({ added: [], rejected: [] });
    const { wrapper } = await openCase(caseRecord({ data: calculation({ panels: [panel('tuer_vl'), panel('dach')] }) }), '?tab=fotos');
    const options = wrapper.get('select[name=import_panel]').findAll('option').map((option) => option.text());
    expect(options.slice(0, 3)).toEqual(['– kein Bauteil –', 'Tür vorne links', 'Dach']);
    mock.listPhotos.mockResolvedValue([{ id: 'p1' }, { id: 'p2' }] as never);
    await buttonNamed(wrapper, 'Fotos hinzufügen …').trigger('click');
    await flushPromises();
    expect(mock.listPhotos).toHaveBeenLastCalledWith('j1', false);
    expect(wrapper.get('[role=tab][aria-selected=true] .pill').text()).toBe('2');
    expect(mock.getCase).toHaveBeenCalledTimes(1);
  });
});

describe('the working copy of the calculation', () => {
  it('shows the saved totals without a preview, then previews once 200 ms after a burst of edits', async () => {
    vi.useFakeTimers();
    mock.previewCalculation.mockResolvedValue(totals({ net_total: 9500 }));
    const { wrapper } = await openCase(caseRecord({ totals: totals({ net_total: 4200 }) }), '?tab=kalkulation');
    expect(wrapper.get('[data-test=net-total]').text()).toBe('42,00 €');
    const rate = wrapper.get('input[name=hourly_rate]');
    await rate.setValue('90');
    vi.advanceTimersByTime(100);
    await rate.setValue('95');
    vi.advanceTimersByTime(199);
    expect(mock.previewCalculation).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    await flushPromises();
    expect(mock.previewCalculation.mock.calls.map(([data]) => data.hourly_rate)).toEqual([9500]);
    expect(wrapper.get('[data-test=net-total]').text()).toBe('95,00 €');
    expect(saveButton(wrapper).text()).toBe('Speichern');
  });

  it('is clean again, with the loaded totals, when an edit is changed back', async () => {
    vi.useFakeTimers();
    mock.previewCalculation.mockResolvedValue(totals({ net_total: 8100 }));
    const { wrapper } = await openCase(caseRecord({ totals: totals({ net_total: 8000 }) }), '?tab=kalkulation');
    const rate = wrapper.get('input[name=hourly_rate]');
    await rate.setValue('81');
    vi.advanceTimersByTime(200);
    await flushPromises();
    expect(wrapper.get('[data-test=net-total]').text()).toBe('81,00 €');
    expect(saveButton(wrapper).attributes('disabled')).toBeUndefined();
    await rate.setValue('80');
    vi.advanceTimersByTime(500);
    await flushPromises();
    expect(saveButton(wrapper).text()).toBe('Gespeichert');
    expect(saveButton(wrapper).attributes('disabled')).toBeDefined();
    expect(wrapper.get('[data-test=net-total]').text()).toBe('80,00 €');
    expect(mock.previewCalculation).toHaveBeenCalledTimes(1);
  });

  it('asks before the page is left with unsaved changes: staying keeps them, discarding leaves', async () => {
    const { wrapper, router } = await openCase(caseRecord(), '?tab=kalkulation');
    await wrapper.get('input[name=hourly_rate]').setValue('90');
    await router.push('/kunden?suche=x');
    await flushPromises();
    expect(router.currentRoute.value.path).toBe('/auftraege/j1');
    expect(document.querySelector('dialog[open] h2')?.textContent).toBe('Ungespeicherte Änderungen');
    buttonByText('Abbrechen').click();
    await flushPromises();
    expect(document.querySelector('dialog[open]')).toBeNull();
    expect((wrapper.get('input[name=hourly_rate]').element as HTMLInputElement).value).toBe('90');
    await router.push('/kunden?suche=x');
    await flushPromises();
    buttonByText('Verwerfen und verlassen').click();
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/kunden?suche=x');
  });

  it('lets a clean case go without asking', async () => {
    const { router } = await openCase(caseRecord(), '?tab=kalkulation');
    await router.push('/kunden');
    await flushPromises();
    expect(router.currentRoute.value.path).toBe('/kunden');
  });

  it('shows only the latest preview, and a failed one in the bar over the last totals', async () => {
    vi.useFakeTimers();
    const slow = deferred<ReturnType<typeof totals>>();
    mock.previewCalculation
      .mockImplementationOnce(() => slow.promise)
      .mockResolvedValueOnce(totals({ net_total: 200 }))
      .mockRejectedValueOnce(ruleError('amount_out_of_range'));
    const { wrapper } = await openCase(caseRecord(), '?tab=kalkulation');
    const rate = wrapper.get('input[name=hourly_rate]');
    for (const typed of ['81', '82']) {
      await rate.setValue(typed);
      vi.advanceTimersByTime(200);
      await flushPromises();
    }
    slow.resolve(totals({ net_total: 100 }));
    await flushPromises();
    expect(wrapper.get('[data-test=net-total]').text()).toBe('2,00 €');
    await rate.setValue('83');
    vi.advanceTimersByTime(200);
    await flushPromises();
    expect(wrapper.get('[data-test=totals-bar] [role=alert]').text()).toBe('Der Betrag ist zu groß.');
    expect(wrapper.get('[data-test=net-total]').text()).toBe('2,00 €');
  });

  it('marks the fields a preview refused, the closed rates opened, until a preview is taken', async () => {
    vi.useFakeTimers();
    mock.previewCalculation
      .mockRejectedValueOnce(
        validationError([
          { field: 'aluminium_surcharge_percent', code: 'out_of_range' },
          { field: 'rates.paint_material_percent', code: 'out_of_range' },
        ]),
      )
      .mockResolvedValueOnce(totals({ net_total: 200 }));
    const { wrapper } = await openCase(caseRecord(), '?tab=kalkulation');
    const fieldOf = (name: string) => wrapper.get(`input[name="${name}"]`).element.closest('label')!;
    const alu = wrapper.get('input[name=aluminium_surcharge_percent]');
    await alu.setValue('250');
    vi.advanceTimersByTime(200);
    await flushPromises();
    expect(wrapper.get('[data-test=totals-bar] [role=alert]').text()).toBe('Bitte die markierten Felder prüfen.');
    expect(fieldOf('aluminium_surcharge_percent').querySelector('.field-error')?.textContent).toBe('Außerhalb des erlaubten Bereichs');
    expect(fieldOf('rates.paint_material_percent').querySelector('.field-error')?.textContent).toBe('Außerhalb des erlaubten Bereichs');
    expect(fieldOf('adhesive_surcharge_percent').querySelector('.field-error')).toBeNull();
    await alu.setValue('25');
    vi.advanceTimersByTime(200);
    await flushPromises();
    expect(wrapper.findAll('.field-error')).toEqual([]);
  });

  it('survives switching tabs: one copy for all calculation tabs', async () => {
    const { wrapper } = await openCase(caseRecord(), '?tab=kalkulation');
    await wrapper.get('path[data-panel=dach]').trigger('click');
    await wrapper.findAll('[role=tab]').find((tab) => tab.text() === 'Lack')!.trigger('click');
    await wrapper.findAll('[role=tab]').find((tab) => tab.text() === 'Kalkulation')!.trigger('click');
    expect(wrapper.get('[data-test=panel-entries] tbody').text()).toContain('Dach');
  });

  it('saves against the loaded version and loads the case again; a refused save keeps the copy', async () => {
    mock.saveCalculation.mockRejectedValueOnce(new CommandError({ kind: 'conflict', code: 'conflict', message: 'stale' }));
    const { wrapper } = await openCase(caseRecord({ calculation_version: 3 }), '?tab=kalkulation');
    await wrapper.get('input[name=hourly_rate]').setValue('90');
    await saveButton(wrapper).trigger('click');
    await flushPromises();
    expect(wrapper.text()).toContain('Der Datensatz wurde inzwischen geändert. Bitte neu laden und erneut bearbeiten.');
    expect(saveButton(wrapper).text()).toBe('Speichern');
    mock.saveCalculation.mockResolvedValueOnce({ calculation: {} as never, totals: totals() });
    await saveButton(wrapper).trigger('click');
    await flushPromises();
    expect(mock.saveCalculation.mock.calls.map(([, jobId, version, data]) => [jobId, version, data.hourly_rate])).toEqual([
      ['j1', 3, 9000],
      ['j1', 3, 9000],
    ]);
    expect(mock.getCase).toHaveBeenCalledTimes(2);
    expect(toastTexts()).toEqual(['Kalkulation gespeichert']);
  });
});

describe('the invoice draft from the calculation', () => {
  const config = { config: { tax_codes: [{ code: 'DE19', label: '19 %' }, { code: 'DE7', label: '7 %' }] }, version: 1 } as never;
  const draftButton = (wrapper: Wrapper) => buttonNamed(wrapper, 'Rechnung aus Kalkulation');

  it('cannot be made from a calculation of 0 €', async () => {
    const { wrapper } = await openCase();
    expect(draftButton(wrapper).attributes('disabled')).toBeDefined();
  });

  it('saves a dirty calculation first and stops when that fails', async () => {
    mock.saveCalculation.mockRejectedValue(ruleError('job_frozen'));
    const { wrapper } = await openCase(caseRecord({ totals: totals({ net_total: 100 }) }), '?tab=kalkulation');
    await wrapper.get('input[name=hourly_rate]').setValue('90');
    await draftButton(wrapper).trigger('click');
    await flushPromises();
    expect(mock.saveCalculation).toHaveBeenCalledTimes(1);
    expect(mock.getInvoicingConfig).not.toHaveBeenCalled();
    expect(wrapper.text()).toContain('Abgerechnete oder stornierte Aufträge können nicht mehr bearbeitet werden.');
  });

  it('says so when invoicing is not set up', async () => {
    mock.getInvoicingConfig.mockResolvedValue(null);
    const { wrapper } = await openCase(caseRecord({ totals: totals({ net_total: 100 }) }));
    await draftButton(wrapper).trigger('click');
    await flushPromises();
    expect(wrapper.text()).toContain('Die Rechnungsstellung ist noch nicht eingerichtet (Einstellungen → Firma und Allgemein).');
    expect(document.querySelector('dialog[open]')).toBeNull();
  });

  it('asks for the tax code, the first preselected, and opens the new draft', async () => {
    mock.getInvoicingConfig.mockResolvedValue(config);
    mock.createDraftFromCalculation.mockResolvedValue({ id: 'd9' } as never);
    const { wrapper, router } = await openCase(caseRecord({ totals: totals({ net_total: 100 }) }));
    await draftButton(wrapper).trigger('click');
    await flushPromises();
    const select = document.querySelector<HTMLSelectElement>('dialog select[name=tax_code]')!;
    expect([...select.options].map((option) => [option.value, option.text])).toEqual([
      ['DE19', '19 %'],
      ['DE7', '7 %'],
    ]);
    expect(select.value).toBe('DE19');
    select.value = 'DE7';
    select.dispatchEvent(new Event('change'));
    buttonByText('Entwurf erstellen').click();
    await flushPromises();
    expect(mock.createDraftFromCalculation.mock.calls.map(([, jobId, code]) => [jobId, code])).toEqual([['j1', 'DE7']]);
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/entwurf/d9');
  });

  it('closes the dialog and shows why when the draft is refused', async () => {
    mock.getInvoicingConfig.mockResolvedValue(config);
    mock.createDraftFromCalculation.mockRejectedValue(ruleError('calculation_missing'));
    const { wrapper } = await openCase(caseRecord({ totals: totals({ net_total: 100 }) }));
    await draftButton(wrapper).trigger('click');
    await flushPromises();
    buttonByText('Entwurf erstellen').click();
    await flushPromises();
    expect(document.querySelector('dialog[open]')).toBeNull();
    expect(wrapper.text()).toContain('Für diesen Auftrag gibt es noch keine gespeicherte Kalkulation.');
  });
});

function buttonByText(text: string): HTMLButtonElement {
  const found = [...document.querySelectorAll('button')].find((button) => button.textContent?.trim() === text);
  if (!found) throw new Error(`no button "${text}"`);
  return found;
}

describe('the info tab', () => {
  it('puts completing first and blocks every step but cancelling while details are unsaved', async () => {
    const { wrapper } = await openCase();
    const steps = () =>
      wrapper.get('section.card').findAll('button').map((button) => [button.text(), button.attributes('disabled') !== undefined]);
    expect(steps()).toEqual([
      ['✓ Auftrag abschließen', false],
      ['→ Besichtigung', false],
      ['Stornieren', false],
    ]);
    await wrapper.get('input[name=claim_number]').setValue('S-1');
    expect(steps()).toEqual([
      ['✓ Auftrag abschließen', true],
      ['→ Besichtigung', true],
      ['Stornieren', false],
    ]);
  });

  it('sends the whole job with trimmed texts, reloads and tells the embedding page', async () => {
    mock.updateJobDetails.mockResolvedValue(job());
    const { wrapper } = await openCase();
    await wrapper.get('input[name=insurance_company]').setValue('  Allianz ');
    await wrapper.get('textarea[name=damage_description]').setValue('   ');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.updateJobDetails.mock.calls.map(([, id, version, data]) => [id, version, data])).toEqual([
      ['j1', 1, { ...newJobData('c1'), insurance_company: 'Allianz', damage_description: null }],
    ]);
    expect(toastTexts()).toEqual(['Auftragsdaten gespeichert']);
    expect(mock.getCase).toHaveBeenCalledTimes(2);
    expect(wrapper.emitted('changed')).toHaveLength(1);
  });

  it('keeps a refused cancellation open with the reason in the banner, and reloads nothing', async () => {
    mock.changeJobStatus.mockRejectedValue(ruleError('invalid_transition'));
    const { wrapper } = await openCase();
    await buttonNamed(wrapper, 'Stornieren').trigger('click');
    await flushPromises();
    buttonByText('Auftrag stornieren').click();
    await flushPromises();
    expect(mock.changeJobStatus.mock.calls.map(([, id, version, to]) => [id, version, to])).toEqual([['j1', 1, 'storniert']]);
    expect(document.querySelector('dialog[open]')).not.toBeNull();
    expect(wrapper.text()).toContain('Dieser Statuswechsel ist nicht erlaubt.');
    expect(mock.getCase).toHaveBeenCalledTimes(1);
  });

  it.each<[string, JobListItem['status'], JobListItem['status'][], string[]]>([
    ['a cancelled job has no step section', 'storniert', [], []],
    ['a completed job can only be cancelled', 'abgeschlossen', ['storniert'], ['Stornieren', '„Abgerechnet“ und „Bezahlt“']],
  ])('%s', async (_name, status, allowed, shown) => {
    const { wrapper } = await openCase(caseRecord({ job: job({ id: 'j1', status, allowed_transitions: allowed }) }));
    const section = wrapper.findAll('section.card').find((found) => found.text().startsWith('Nächster Schritt'));
    for (const text of shown) expect(section?.text()).toContain(text);
    expect(section?.text().includes('Zwischenschritte sind optional') ?? false).toBe(false);
    expect(section === undefined).toBe(shown.length === 0);
  });
  // A second Enter on the focused control must never move the job back.
  it.each<[string, JobListItem['status'], JobListItem['status'][], string, JobListItem['status'], JobListItem['status'][], string]>([
    ['to the next forward step, past a step back', 'kalkulation', ['angebot_erstellt', 'abgeschlossen', 'storniert'], '→ Angebot erstellt',
      'angebot_erstellt', ['kalkulation', 'freigegeben', 'abgeschlossen', 'storniert'], '→ Freigegeben'],
    ['to completing when it is the next step forward', 'in_bearbeitung', ['qualitaetskontrolle', 'abgeschlossen', 'storniert'], '→ Qualitätskontrolle',
      'qualitaetskontrolle', ['in_bearbeitung', 'abgeschlossen', 'storniert'], '✓ Auftrag abschließen'],
    ['to the steps heading when only cancelling is left', 'qualitaetskontrolle', ['in_bearbeitung', 'abgeschlossen', 'storniert'], '✓ Auftrag abschließen',
      'abgeschlossen', ['storniert'], 'Nächster Schritt'],
  ])('after a step the focus goes %s', async (_case, status, allowed, clicked, next, nextAllowed, focused) => {
    const before = caseRecord({ job: job({ id: 'j1', status, allowed_transitions: allowed }) });
    mock.getCase
      .mockResolvedValueOnce(before)
      .mockResolvedValue(caseRecord({ job: job({ id: 'j1', version: 2, status: next, allowed_transitions: nextAllowed }) }));
    mock.changeJobStatus.mockResolvedValue(job({ id: 'j1', version: 2, status: next }));
    await mountRouted(CaseView, { props: { id: 'j1' }, path: '/auftraege/j1' });
    const button = buttonByText(clicked);
    button.focus();
    button.click();
    await flushPromises();
    await nextTick();
    expect(mock.changeJobStatus.mock.calls.map(([, , , to]) => to)).toEqual([next]);
    expect(document.activeElement?.textContent?.trim()).toBe(focused);
  });

  // Both forms draw these fields from one place; the planned start alone is named apart.
  it('labels the job fields it shares with the new-job form as that form does', async () => {
    setLocale('en');
    mock.listCustomers.mockResolvedValue([]);
    const { wrapper: info } = await openCase();
    const { wrapper: form, open } = dialogHost(JobForm);
    open.value = true;
    await flushPromises();
    const framed = (root: Wrapper, name: string) =>
      [...root.get(`[name=${name}]`).element.closest('label')!.children]
        .filter((part) => part.tagName === 'SPAN')
        .map((part) => part.textContent);
    expect(
      ['damage_description', 'internal_notes', 'assigned_employee_id', 'scheduled_start'].map((name) => [
        name,
        framed(info, name),
        framed(form, name),
      ]),
    ).toEqual([
      ['damage_description', ['Damage description'], ['Damage description']],
      ['internal_notes', ['Internal notes', 'Never appear on customer documents.'], ['Internal notes', 'Never appear on customer documents.']],
      ['assigned_employee_id', ['Technician'], ['Technician']],
      ['scheduled_start', ['Appointment (drop-off, inspection …)'], ['Planned start']],
    ]);
  });
});

describe('the billing tab', () => {
  const draft = (id: string, jobId: string) => ({ id, job_id: jobId, updated_at: '2026-03-02T10:00:00Z' }) as DraftListItem;
  const documentOf = (id: string, jobNumber: string, kind: 'invoice' | 'cancellation') =>
    ({
      id,
      kind,
      document_number: `R-${id}`,
      issue_date: '2026-03-05',
      job_number: jobNumber,
      balance: { state: kind === 'invoice' ? 'paid' : 'cancelled', gross: 11900, paid: 11900, outstanding: 0 },
    }) as DocumentListItem;
  const entry = (action: string, details: AuditEntry['details'], actor = 'Anna Muster'): AuditEntry => ({
    at: '2026-03-01T08:00:00Z',
    actor,
    version: 1,
    action,
    details,
  });

  it("lists the job's drafts, then its documents, and the history newest first", async () => {
    mock.listDrafts.mockResolvedValue([draft('d1', 'j1'), draft('d2', 'other')]);
    mock.listDocuments.mockResolvedValue([documentOf('1', 'A-00007', 'invoice'), documentOf('2', 'A-9', 'invoice'), documentOf('3', 'A-00007', 'cancellation')]);
    mock.auditTrail.mockResolvedValue([
      entry('created', null),
      entry('status_changed', { from: 'anfrage', to: 'abgeschlossen' }),
      entry('status_changed', { from: 'abgeschlossen', to: 'abgerechnet', reason: 'billing' }, 'Ben Kraft'),
      entry('photo_added', null),
    ]);
    const { wrapper } = await openCase(caseRecord(), '?tab=rechnungen');
    expect(mock.listDocuments.mock.calls).toEqual([['0001-01-01', '9999-12-31']]);
    expect(mock.auditTrail.mock.calls).toEqual([['job', 'j1']]);
    const rows = wrapper.findAll('[data-test=invoices] tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()));
    expect(rows.map((cells) => [cells[0], cells[1], cells[3], cells[4]])).toEqual([
      ['Entwurf', 'Rechnung', 'Entwurf', '–'],
      ['R-1', 'Rechnung', 'Bezahlt', '119,00 €'],
      ['R-3', 'Stornorechnung', '', '119,00 €'],
    ]);
    expect(wrapper.findAll('[data-test=history] li').map((item) => item.findAll('p').map((line) => line.text()))).toEqual([
      ['photo_added', expect.stringMatching(/ · Anna Muster$/)],
      ['Status geändert: Abgerechnet', expect.stringMatching(/ · automatisch$/)],
      ['Status geändert: Abgeschlossen', expect.stringMatching(/ · Anna Muster$/)],
      ['Angelegt', expect.stringMatching(/ · Anna Muster$/)],
    ]);
  });

  it('leaves all three lists empty when one fails, and reports it', async () => {
    mock.listDrafts.mockResolvedValue([draft('d1', 'j1')]);
    mock.listDocuments.mockRejectedValue(new CommandError({ kind: 'internal', code: 'not_implemented', message: 'later' }));
    mock.auditTrail.mockResolvedValue([entry('created', null)]);
    mock.logFrontendError.mockResolvedValue(null);
    const { wrapper } = await openCase(caseRecord(), '?tab=rechnungen');
    expect(wrapper.text()).toContain('Noch keine Rechnung.');
    expect(wrapper.findAll('[data-test=history] li')).toEqual([]);
    expect(toastTexts()).toEqual(['Etwas ist schiefgelaufen: Technischer Fehler: later']);
  });

  it('lists the saved calculation versions in their order', async () => {
    mock.listDrafts.mockResolvedValue([]);
    mock.listDocuments.mockResolvedValue([]);
    mock.auditTrail.mockResolvedValue([]);
    const revisions = [
      { version: 2, net_total: 50000, saved_at: '2026-03-02T08:00:00Z', saved_by: 'Ben Kraft' },
      { version: 1, net_total: 42000, saved_at: '2026-03-01T08:00:00Z', saved_by: 'Anna Muster' },
    ];
    const { wrapper } = await openCase(caseRecord({ revisions, calculation_version: 2, data: calculation() }), '?tab=rechnungen');
    const rows = wrapper.findAll('[data-test=revisions] tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()));
    expect(rows.map((cells) => [cells[0], cells[2], cells[3]])).toEqual([
      ['2', 'Ben Kraft', '500,00 €'],
      ['1', 'Anna Muster', '420,00 €'],
    ]);
  });
});
