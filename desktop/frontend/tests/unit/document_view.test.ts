import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createMemoryHistory, createRouter, RouterView } from 'vue-router';
import { api } from '@/api/api';
import type { DocumentDetail } from '@/api/types';
import { toasts } from '@/shell/toasts';
import DocumentView from '@/views/invoices/DocumentView.vue';
import ReminderPanel from '@/views/invoices/ReminderPanel.vue';
import {
  balance,
  caseDocument,
  documentDetail,
  issuedDocument,
  payment,
  paymentReminder,
  reminderData,
  reminderSettings,
  snapshot,
  storedDraft,
} from './invoice_fixtures';
import { buttonNamed, deferred, ruleError, setUpViewTests, type Wrapper } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);

const toastTexts = () => toasts.map((toast) => toast.text);
const OP_ID = /^[0-9a-f-]{36}$/;
const openDialog = (wrapper: Wrapper) => {
  const found = wrapper.findAll('dialog').find((dialog) => dialog.text() !== '');
  if (!found) throw new Error('no open dialog');
  return found;
};
const noDialogOpen = (wrapper: Wrapper) => wrapper.findAll('dialog').every((dialog) => dialog.text() === '');
const disabled = (element: { attributes(name: string): string | undefined }) => element.attributes('disabled') !== undefined;
const headerButtons = (wrapper: Wrapper) =>
  wrapper.findAll('header > div:last-child button').map((button) => button.text() || button.attributes('aria-label'));

// Through its route, so that the view follows the id when a link opens another document.
async function openDocument(detail: DocumentDetail = documentDetail()) {
  mock.getDocument.mockResolvedValue(detail);
  mock.invoiceReminders.mockResolvedValue({ reminders: [], next_level: 'reminder' });
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/rechnungen/beleg/:id', component: DocumentView, props: true },
      { path: '/:rest(.*)*', component: { render: () => null } },
    ],
  });
  await router.push(`/rechnungen/beleg/${detail.document.id}`);
  await router.isReady();
  const wrapper = mount(RouterView, { global: { plugins: [router] }, attachTo: document.body });
  await flushPromises();
  return { wrapper, router };
}

const cancellation = () =>
  documentDetail({
    document: issuedDocument({
      id: 's1',
      kind: 'cancellation',
      snapshot: snapshot({
        kind: 'cancellation',
        document_number: 'ST-2026-0001',
        due_date: null,
        corrects: { document_id: 'i1', document_number: 'RE-2026-0001', issue_date: '2026-03-01' },
        cancellation_reason: 'Falscher Empfänger',
      }),
    }),
    balance: null,
  });

describe('DocumentView: the document', () => {
  it('renders the snapshot in the order of the printed page', async () => {
    const frozen = snapshot({
      issuer: {
        ...snapshot().issuer,
        phone: '089 123',
        vat_id: 'DE123456789',
        bank: { account_holder: 'Muster GmbH', iban: 'DE02120300000000202051', bic: null, bank_name: 'Bank X' },
        legal_footer: 'Geschäftsführer: A. Muster\nAmtsgericht München',
      },
      recipient: { ...snapshot().recipient, company_name: 'Autohaus Nord GmbH', vat_id: 'DE999' },
      vehicle: { make: 'VW', model: null, registration_number: 'M-AB 1234', vin: 'WVWZZZ1JZXW000001' },
      lines: [{ ...snapshot().lines[0]!, description: 'Tür vorne links\nDach', quantity: '1.5', unit: 'Std.', discount_percent: '10' }],
      tax_notes: ['Steuerschuldnerschaft des Leistungsempfängers'],
      customer_notes: 'Vielen Dank!',
    });
    const { wrapper } = await openDocument(documentDetail({ document: issuedDocument({ snapshot: frozen }) }));
    expect(wrapper.get('h1').text()).toBe('Rechnung RE-2026-0001');
    expect(wrapper.get('header p').text()).toBe('Anna Muster');
    const sheet = wrapper.get('[data-test=sheet]');
    expect(sheet.find('p').text()).toBe('Muster Dellentechnik');
    expect(sheet.findAll('p').slice(1, 3).map((line) => line.text())).toEqual(['Werkstraße 5 · 80331 München', '089 123 · info@muster.de']);
    expect(sheet.get('[data-test=facts]').findAll('dt, dd').map((cell) => cell.text())).toEqual([
      'Nummer', 'RE-2026-0001', 'Datum', '01.03.2026', 'Leistungsdatum', '27.02.2026', 'Fällig', '15.03.2026', 'Auftrag', 'A-2026-0001',
    ]);
    expect(sheet.get('[data-test=recipient]').findAll('p').map((line) => line.text())).toEqual([
      'Autohaus Nord GmbH', 'Hauptstraße 1', '80331 München', 'USt-IdNr. DE999',
    ]);
    expect(sheet.get('[data-test=vehicle]').text()).toBe('Fahrzeug: VW · M-AB 1234 · FIN WVWZZZ1JZXW000001');
    expect(sheet.findAll('[data-test=lines] tbody td').map((cell) => cell.text())).toEqual([
      '1', 'Tür vorne links\nDachabzgl. 10 % Rabatt', '1,5 Std.', '120,00 €', '19 %', '120,00 €',
    ]);
    expect(sheet.get('[data-test=totals]').text()).toBe('Summe netto120,00 €19 % USt auf 120,00 €22,80 €Gesamtbetrag142,80 €');
    expect(sheet.text()).toContain('Steuerschuldnerschaft des LeistungsempfängersVielen Dank!');
    expect(sheet.get('[data-test=footer]').findAll('p').map((line) => line.text())).toEqual([
      'Steuernummer 143/123/45678 · USt-IdNr. DE123456789',
      'Muster GmbH · IBAN DE02120300000000202051 · Bank X',
      'Geschäftsführer: A. Muster\nAmtsgericht München',
    ]);
    expect(wrapper.get('[data-test=issued]').text()).toContain('Konfigurationsversion 3');
    expect(wrapper.get('[data-test=issued]').text()).toContain(`SHA-256 ${'ab'.repeat(32)}`);
  });

  it.each([
    [true, 'Unverändert seit Ausstellung', 'state-good'],
    [false, 'Integritätsprüfung fehlgeschlagen', 'state-bad'],
  ])('shows the integrity check %s as "%s"', async (ok, text, tone) => {
    const { wrapper } = await openDocument(documentDetail({ integrity_ok: ok }));
    const line = wrapper.get('[data-test=integrity]');
    expect([line.text(), line.classes()]).toEqual([text, expect.arrayContaining([tone])]);
    expect(wrapper.find('[data-test=sheet]').exists()).toBe(true);
  });

  it('offers every action on an open invoice', async () => {
    const { wrapper } = await openDocument();
    expect(headerButtons(wrapper)).toEqual(['PDF öffnen', 'PDF speichern unter …', 'Per E-Mail senden', 'Als Entwurf kopieren', 'Stornieren']);
    expect(buttonNamed(wrapper, 'Zahlung erfassen').exists()).toBe(true);
    expect(wrapper.find('[data-test=reminders]').exists()).toBe(true);
  });

  it('shows a cancellation without payments, reminders, copy or cancel, and what it corrects as text', async () => {
    const detail = cancellation();
    detail.document.snapshot.cancellation_reason = '<b>{number}</b> falsch';
    const { wrapper, router } = await openDocument(detail);
    expect(headerButtons(wrapper)).toEqual(['PDF öffnen', 'PDF speichern unter …', 'Per E-Mail senden']);
    expect(wrapper.find('[data-test=balance]').exists()).toBe(false);
    expect(wrapper.find('[data-test=payments]').exists()).toBe(false);
    expect(wrapper.find('[data-test=reminders]').exists()).toBe(false);
    expect(wrapper.find('header .pill').exists()).toBe(false);
    const corrects = wrapper.get('[data-test=corrects]');
    expect(corrects.text()).toBe('Storniert Rechnung RE-2026-0001 vom 01.03.2026. Grund: <b>{number}</b> falsch');
    expect(corrects.findAll('a').map((link) => link.text())).toEqual(['RE-2026-0001']);
    expect(corrects.find('b').exists()).toBe(false);
    mock.getDocument.mockResolvedValue(documentDetail());
    await corrects.get('a').trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/beleg/i1');
    expect(mock.getDocument.mock.calls).toEqual([['s1'], ['i1']]);
    expect(wrapper.get('h1').text()).toBe('Rechnung RE-2026-0001');
  });

  it('keeps the payments of a cancelled invoice and their reversal, but nothing new', async () => {
    const { wrapper } = await openDocument(
      documentDetail({
        balance: balance({ state: 'cancelled' }),
        cancelled_by: 's1',
        payments: [
          payment({ id: 'p1', amount: 5000, reference: 'Auszug 3' }),
          payment({ id: 'p2', amount: 2000 }),
          payment({ id: 'p3', amount: -2000, reverses_payment_id: 'p2', received_on: '2026-03-06', method: 'cash' }),
        ],
      }),
    );
    expect(wrapper.get('.notice-red').text()).toBe('Diese Rechnung wurde storniert.Stornorechnung öffnen');
    expect(wrapper.get('.notice-red a').attributes('href')).toBe('/rechnungen/beleg/s1');
    expect(headerButtons(wrapper)).toEqual(['PDF öffnen', 'PDF speichern unter …', 'Per E-Mail senden', 'Als Entwurf kopieren']);
    expect(wrapper.findAll('button').some((button) => button.text() === 'Zahlung erfassen')).toBe(false);
    const entries = wrapper.findAll('[data-test=payments] li');
    expect(entries.map((entry) => [entry.find('p').text(), entry.find('button').exists()])).toEqual([
      ['50,00 €', true],
      ['20,00 €', false],
      ['−20,00 €', false],
    ]);
    expect(entries[0]!.text()).toContain('05.03.2026 · Überweisung');
    expect(entries[0]!.text()).toContain('Auszug 3');
    expect(entries[2]!.find('p').classes()).toContain('state-bad');
    expect(wrapper.find('[data-test=reminders] button.w-full').exists()).toBe(false);
  });
});

describe('DocumentView: actions', () => {
  it('opens the PDF, and saves it with a toast only when a path is chosen', async () => {
    const { wrapper } = await openDocument();
    mock.issuedDocumentPdf.mockResolvedValue(caseDocument({ id: 'cd7' }));
    mock.openCaseDocument.mockResolvedValue(null);
    await buttonNamed(wrapper, 'PDF öffnen').trigger('click');
    await flushPromises();
    expect(mock.openCaseDocument).toHaveBeenCalledWith('cd7');
    mock.saveCaseDocument.mockResolvedValueOnce(null).mockResolvedValueOnce('/home/anna/RE-2026-0001.pdf');
    const save = wrapper.get('button[aria-label="PDF speichern unter …"]');
    await save.trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual([]);
    expect(wrapper.find('[role=alert]').exists()).toBe(false);
    await save.trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual(['Gespeichert: /home/anna/RE-2026-0001.pdf']);
    expect(mock.issuedDocumentPdf.mock.calls).toEqual([['i1'], ['i1'], ['i1']]);
  });

  it('shows a failure of an action in the page banner and frees the buttons again', async () => {
    const { wrapper } = await openDocument();
    mock.issuedDocumentPdf.mockRejectedValue(ruleError('pdf_render_failed'));
    await buttonNamed(wrapper, 'PDF öffnen').trigger('click');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Das PDF konnte nicht erstellt werden.');
    expect(disabled(buttonNamed(wrapper, 'PDF öffnen'))).toBe(false);
  });

  it('copies the invoice into a new draft with a fresh operation id per click', async () => {
    const { wrapper, router } = await openDocument();
    mock.copyDocumentToDraft.mockRejectedValueOnce(ruleError('amount_out_of_range')).mockResolvedValue(storedDraft({ id: 'd8' }));
    await buttonNamed(wrapper, 'Als Entwurf kopieren').trigger('click');
    await flushPromises();
    await buttonNamed(wrapper, 'Als Entwurf kopieren').trigger('click');
    await flushPromises();
    const [first, second] = mock.copyDocumentToDraft.mock.calls;
    expect(first![1]).toBe('i1');
    expect(second![0]).not.toBe(first![0]);
    expect(toastTexts()).toEqual(['Neuer Entwurf aus Rechnung erstellt']);
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/entwurf/d8');
  });

  it('records a payment: the outstanding amount first, an unreadable amount refused before any request', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 20, 8));
    const { wrapper } = await openDocument(documentDetail({ balance: balance({ outstanding: 123456 }) }));
    await buttonNamed(wrapper, 'Zahlung erfassen').trigger('click');
    const dialog = () => openDialog(wrapper);
    const value = (name: string) => (dialog().get(`[name=${name}]`).element as HTMLInputElement).value;
    expect([value('amount'), value('received_on'), value('method')]).toEqual(['1234,56', '2026-03-20', 'bank_transfer']);
    expect(dialog().findAll('select option').map((option) => option.text())).toEqual([
      'Bar', 'Überweisung', 'Karte (externes Terminal)', 'Sonstige',
    ]);
    await dialog().get('[name=amount]').setValue('12,345');
    await dialog().get('form').trigger('submit');
    expect(mock.recordPayment).not.toHaveBeenCalled();
    expect(dialog().get('.field-error').text()).toBe('Ungültiger Betrag');
    await dialog().get('[name=amount]').setValue('500');
    await dialog().get('[name=method]').setValue('cash');
    await dialog().get('[name=reference]').setValue('  Quittung 7 ');
    mock.recordPayment.mockRejectedValueOnce(ruleError('document_cancelled'));
    await dialog().get('form').trigger('submit');
    await flushPromises();
    expect(dialog().get('[role=alert]').text()).toBe('Die Rechnung ist storniert.');
    mock.recordPayment.mockResolvedValue(payment());
    mock.getDocument.mockResolvedValue(documentDetail({ balance: balance({ outstanding: 73456 }) }));
    await dialog().get('form').trigger('submit');
    await flushPromises();
    const [failed, retried] = mock.recordPayment.mock.calls;
    expect(retried).toEqual([
      failed![0],
      { document_id: 'i1', amount: 50000, method: 'cash', received_on: '2026-03-20', reference: 'Quittung 7', note: null },
    ]);
    expect(toastTexts()).toEqual(['Zahlung erfasst']);
    expect(noDialogOpen(wrapper)).toBe(true);
    expect(mock.getDocument).toHaveBeenCalledTimes(2);
    expect(wrapper.get('[data-test=balance]').text()).toContain('734,56 €');
  });

  it('starts the payment of an overpaid invoice at 0,00', async () => {
    const { wrapper } = await openDocument(documentDetail({ balance: balance({ state: 'overpaid', outstanding: -500 }) }));
    await buttonNamed(wrapper, 'Zahlung erfassen').trigger('click');
    expect((openDialog(wrapper).get('[name=amount]').element as HTMLInputElement).value).toBe('0,00');
  });

  it('reverses a payment with a reason, dated today, and reloads', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 21, 8));
    const { wrapper } = await openDocument(documentDetail({ payments: [payment({ id: 'p1', amount: 5000 })] }));
    await wrapper.get('[data-test=payments] button').trigger('click');
    const dialog = openDialog(wrapper);
    expect(dialog.text()).toContain('Es wird eine Gegenbuchung über −50,00 € erfasst.');
    const reverse = buttonNamed(dialog, 'Zahlung stornieren');
    expect(disabled(reverse)).toBe(true);
    await dialog.get('[name=reason]').setValue('   ');
    expect(disabled(reverse)).toBe(true);
    await dialog.get('[name=reason]').setValue(' Rücklastschrift');
    mock.reversePayment.mockResolvedValue(payment({ id: 'p2', amount: -5000, reverses_payment_id: 'p1' }));
    await reverse.trigger('click');
    await flushPromises();
    expect(mock.reversePayment).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'p1', '2026-03-21', ' Rücklastschrift');
    expect(toastTexts()).toEqual(['Zahlung storniert']);
    expect(mock.getDocument).toHaveBeenCalledTimes(2);
  });

  it('cancels the invoice with a reason and opens the cancellation', async () => {
    const { wrapper, router } = await openDocument();
    await buttonNamed(wrapper, 'Stornieren').trigger('click');
    const dialog = openDialog(wrapper);
    expect(dialog.findAll('strong').map((bold) => bold.text())).toEqual(['Stornorechnung']);
    expect(dialog.text()).toContain('Für eine korrigierte Rechnung anschließend „Als Entwurf kopieren“.');
    const issue = buttonNamed(dialog, 'Stornorechnung ausstellen');
    expect(disabled(issue)).toBe(true);
    await dialog.get('[name=reason]').setValue('Falscher Empfänger');
    mock.cancelInvoice.mockRejectedValueOnce(ruleError('invoice_has_payments'));
    await issue.trigger('click');
    await flushPromises();
    expect(openDialog(wrapper).get('[role=alert]').text()).toBe(
      'Die Rechnung hat Zahlungen. Bitte zuerst die Zahlungen stornieren.',
    );
    mock.cancelInvoice.mockResolvedValue(issuedDocument({ id: 's1', kind: 'cancellation', document_number: 'ST-2026-0001' }));
    mock.getDocument.mockResolvedValue(cancellation());
    await buttonNamed(openDialog(wrapper), 'Stornorechnung ausstellen').trigger('click');
    await flushPromises();
    const [refused, issued] = mock.cancelInvoice.mock.calls;
    expect(issued![0]).toBe(refused![0]);
    expect(issued!.slice(1, 4)).toEqual(['i1', expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/), 'Falscher Empfänger']);
    expect(toastTexts()).toEqual(['Stornorechnung ST-2026-0001 ausgestellt']);
    expect(router.currentRoute.value.fullPath).toBe('/rechnungen/beleg/s1');
    expect(wrapper.get('h1').text()).toBe('Stornorechnung ST-2026-0001');
  });

  it('sends the PDF by e-mail and does not read the document again afterwards', async () => {
    const { wrapper } = await openDocument();
    mock.issuedDocumentPdf.mockResolvedValue(caseDocument({ id: 'cd7' }));
    mock.prepareEmail.mockResolvedValue({
      job_id: 'j1',
      to: ['anna@example.org'],
      subject: 'Rechnung',
      body: 'Text',
      attachment: { id: 'cd7', title: 'Rechnung RE-2026-0001', file_name: 'RE-2026-0001.pdf' },
      other_documents: [],
    });
    await buttonNamed(wrapper, 'Per E-Mail senden').trigger('click');
    await flushPromises();
    expect(mock.prepareEmail).toHaveBeenCalledWith('cd7');
    mock.sendEmail.mockResolvedValue({} as never);
    await buttonNamed(openDialog(wrapper), 'Senden').trigger('click');
    await flushPromises();
    expect(noDialogOpen(wrapper)).toBe(true);
    expect(mock.getDocument).toHaveBeenCalledTimes(1);
  });
});

describe('ReminderPanel', () => {
  afterEach(() => vi.useRealTimers());

  const mountPanel = async (props: { dueDate: string | null; canRemind?: boolean }) => {
    const wrapper = mount(ReminderPanel, {
      props: { invoiceId: 'i1', canRemind: true, ...props },
      attachTo: document.body,
    });
    await flushPromises();
    return wrapper;
  };

  it.each<[string, string | null, string, boolean, boolean]>([
    ['on the due date', '2026-03-15', '2026-03-15', true, true],
    ['the day after', '2026-03-15', '2026-03-16', false, false],
    ['without a due date', null, '2026-03-01', false, false],
  ])('offers the next level %s: disabled %s', async (_name, dueDate, today, isDisabled, hint) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(`${today}T10:00:00`));
    mock.invoiceReminders.mockResolvedValue({ reminders: [], next_level: 'reminder' });
    const wrapper = await mountPanel({ dueDate });
    const button = wrapper.get('button.w-full');
    expect(button.text()).toBe('Zahlungserinnerung erstellen');
    expect(disabled(button)).toBe(isDisabled);
    expect(wrapper.text().includes('Möglich ab dem Tag nach der Fälligkeit (15.03.2026).')).toBe(hint);
  });

  it('lists the letters with their totals, a fee only where there is one, and says when every level is done', async () => {
    mock.invoiceReminders.mockResolvedValue({
      reminders: [
        paymentReminder({ id: 'r1', case_document_id: 'cd-r1' }),
        paymentReminder({ id: 'r2', case_document_id: 'cd-r2', data: reminderData({ level: 'first', fee: 500, total: 14780, deadline: '2026-04-10' }) }),
      ],
      next_level: null,
    });
    const wrapper = await mountPanel({ dueDate: '2026-03-15' });
    const entries = wrapper.findAll('li');
    expect(entries.map((entry) => entry.findAll('p').map((line) => line.text()))).toEqual([
      ['Zahlungserinnerung', '20.03.2026 · Zahlungsziel 27.03.2026', '142,80 €'],
      ['1. Mahnung', '20.03.2026 · Zahlungsziel 10.04.2026', '147,80 € (inkl. 5,00 € Gebühr)'],
    ]);
    expect(wrapper.text()).toContain('Alle Mahnstufen wurden erstellt.');
    mock.openCaseDocument.mockRejectedValue(ruleError('pdf_unreadable'));
    await entries[1]!.get('button[aria-label="PDF öffnen"]').trigger('click');
    await flushPromises();
    expect(mock.openCaseDocument).toHaveBeenCalledWith('cd-r2');
    expect(wrapper.get('[role=alert]').text()).toBe('Die PDF-Datei ist unvollständig oder beschädigt.');
    await entries[0]!.get('button[aria-label="Per E-Mail senden"]').trigger('click');
    expect(wrapper.emitted('email')).toEqual([['cd-r1']]);
  });

  it('shows nothing to create when the invoice cannot be reminded', async () => {
    mock.invoiceReminders.mockResolvedValue({ reminders: [], next_level: 'reminder' });
    const wrapper = await mountPanel({ dueDate: null, canRemind: false });
    expect(wrapper.find('button.w-full').exists()).toBe(false);
    expect(wrapper.text()).toContain('Noch keine Mahnungen.');
  });

  it('proposes the date plus the level deadline days, previews the latest request only, and creates', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 2, 30, 9));
    mock.invoiceReminders.mockResolvedValue({ reminders: [paymentReminder()], next_level: 'first' });
    mock.getReminderSettings.mockResolvedValue(reminderSettings());
    const late = deferred<ReturnType<typeof reminderData>>();
    mock.previewPaymentReminder
      .mockReturnValueOnce(late.promise)
      .mockResolvedValueOnce(reminderData({ level: 'first', fee: 700, previous_fees: 0, total: 14980 }));
    const wrapper = await mountPanel({ dueDate: '2026-03-15' });
    await wrapper.get('button.w-full').trigger('click');
    await flushPromises();
    const dialog = () => openDialog(wrapper);
    expect(dialog().get('h2').text()).toBe('1. Mahnung erstellen');
    const value = (name: string) => (dialog().get(`[name=${name}]`).element as HTMLInputElement).value;
    expect([value('reminder_date'), value('deadline'), value('fee'), value('text')]).toEqual([
      '2026-03-30',
      '2026-04-13',
      '5,00',
      'Erste Mahnung zu {{rechnungsnummer}}',
    ]);
    expect(dialog().text()).toContain('Platzhalter wie {{rechnungsnummer}} werden beim Erstellen ersetzt.');
    const create = buttonNamed(dialog(), 'Erstellen & PDF öffnen');
    expect(disabled(create)).toBe(true);
    vi.advanceTimersByTime(250);
    await dialog().get('[name=fee]').setValue('7');
    vi.advanceTimersByTime(250);
    await flushPromises();
    late.resolve(reminderData({ level: 'first', fee: 500, total: 14780 }));
    await flushPromises();
    expect(mock.previewPaymentReminder.mock.calls.map(([request]) => request.fee)).toEqual([500, 700]);
    expect(dialog().get('[data-test=reminder-preview]').text()).toBe(
      'Offener Rechnungsbetrag142,80 €Mahngebühr7,00 €Gesamtbetrag149,80 €',
    );
    mock.issuePaymentReminder.mockResolvedValue(paymentReminder({ id: 'r2', case_document_id: 'cd-r2', data: reminderData({ level: 'first' }) }));
    mock.openCaseDocument.mockResolvedValue(null);
    await buttonNamed(dialog(), 'Erstellen & PDF öffnen').trigger('click');
    await flushPromises();
    expect(mock.issuePaymentReminder).toHaveBeenCalledWith(expect.stringMatching(OP_ID), {
      invoice_id: 'i1',
      level: 'first',
      reminder_date: '2026-03-30',
      deadline: '2026-04-13',
      fee: 700,
      text: 'Erste Mahnung zu {{rechnungsnummer}}',
    });
    expect(toastTexts()).toEqual(['1. Mahnung erstellt']);
    expect(mock.invoiceReminders).toHaveBeenCalledTimes(2);
    expect(wrapper.emitted('changed')).toHaveLength(1);
    expect(mock.openCaseDocument).toHaveBeenCalledWith('cd-r2');
    expect(noDialogOpen(wrapper)).toBe(true);
  });

  it('reads the settings once, keeps the dialog closed when they fail, and hands a new letter to the e-mail', async () => {
    vi.useFakeTimers();
    mock.invoiceReminders.mockResolvedValue({ reminders: [], next_level: 'reminder' });
    mock.getReminderSettings.mockRejectedValueOnce(ruleError('workspace_not_initialized')).mockResolvedValue(reminderSettings());
    mock.previewPaymentReminder.mockResolvedValue(reminderData());
    const wrapper = await mountPanel({ dueDate: null });
    await wrapper.get('button.w-full').trigger('click');
    await flushPromises();
    expect(noDialogOpen(wrapper)).toBe(true);
    expect(wrapper.get('[role=alert]').text()).toBe('Aktion nicht möglich (workspace_not_initialized).');
    await wrapper.get('button.w-full').trigger('click');
    await flushPromises();
    await buttonNamed(openDialog(wrapper), 'Abbrechen').trigger('click');
    await wrapper.get('button.w-full').trigger('click');
    await flushPromises();
    expect(mock.getReminderSettings).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(250);
    await flushPromises();
    mock.issuePaymentReminder.mockResolvedValue(paymentReminder({ case_document_id: 'cd-r9' }));
    await buttonNamed(openDialog(wrapper), 'Erstellen & senden').trigger('click');
    await flushPromises();
    expect(wrapper.emitted('email')).toEqual([['cd-r9']]);
    expect(mock.openCaseDocument).not.toHaveBeenCalled();
  });

  it('shows a failed preview in the dialog and keeps the create buttons disabled', async () => {
    vi.useFakeTimers();
    mock.invoiceReminders.mockResolvedValue({ reminders: [], next_level: 'reminder' });
    mock.getReminderSettings.mockResolvedValue(reminderSettings());
    mock.previewPaymentReminder.mockRejectedValue(ruleError('invoice_not_overdue'));
    const wrapper = await mountPanel({ dueDate: null });
    await wrapper.get('button.w-full').trigger('click');
    await flushPromises();
    vi.advanceTimersByTime(250);
    await flushPromises();
    const dialog = openDialog(wrapper);
    expect(dialog.get('[role=alert]').text()).toBe('Die Rechnung ist noch nicht fällig.');
    expect(disabled(buttonNamed(dialog, 'Erstellen & senden'))).toBe(true);
  });
});
