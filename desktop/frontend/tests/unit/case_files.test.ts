import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h } from 'vue';
import { api } from '@/api/api';
import type { Attachment, CaseDocument, EmailMessage, Panel } from '@/api/types';
import { formatDateTime } from '@/format';
import { toasts } from '@/shell/toasts';
import { creationTiles, documentSizeKb, stillToArchive } from '@/views/case/case_documents';
import DocumentsTab from '@/views/case/DocumentsTab.vue';
import { displayGroups, panelChoices, photoSizeKb, refusalLine } from '@/views/case/photos';
import PhotosTab from '@/views/case/PhotosTab.vue';
import { usePhotoUrls } from '@/views/case/photo_urls';
import { meta } from './fixtures';
import { caseDocument, invoicingConfig, listedDocument } from './invoice_fixtures';
import { buttonNamed, deferred, mountView, ruleError, setUpViewTests, type Wrapper } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);

const toastTexts = () => toasts.map((toast) => toast.text);
const OP_ID = /^[0-9a-f-]{36}$/;
const disabled = (element: { attributes(name: string): string | undefined }) => element.attributes('disabled') !== undefined;
const openDialog = (wrapper: Wrapper) => {
  const found = wrapper.findAll('dialog').find((dialog) => dialog.text() !== '');
  if (!found) throw new Error('no open dialog');
  return found;
};
const noDialogOpen = (wrapper: Wrapper) => wrapper.findAll('dialog').every((dialog) => dialog.text() === '');

function photo(overrides: Partial<Attachment> = {}): Attachment {
  return {
    ...meta(),
    id: 'p1',
    organization_id: 'o1',
    job_id: 'j1',
    kind: 'photo',
    panel: null,
    caption: null,
    original_name: 'IMG_0001.jpg',
    sha256: 'a'.repeat(64),
    media_type: 'image/jpeg',
    size_bytes: 1536,
    created_at: '2026-03-01T10:00:00Z',
    ...overrides,
  };
}

let urlCount = 0;
beforeEach(() => {
  urlCount = 0;
  vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:test/${++urlCount}`);
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('photo rules', () => {
  it('offers the calculation panels first in their order, then the others in the fixed order', () => {
    const choices = panelChoices(['dach', 'motorhaube', 'dach']);
    expect(choices.slice(0, 4)).toEqual(['dach', 'motorhaube', 'stossfaenger_vorne', 'kotfluegel_vl']);
    expect(choices).toHaveLength(19);
  });

  it('groups the photos: no panel first, then the panels in the fixed order, each in list order', () => {
    const photos = [
      photo({ id: 'a', panel: 'dach' }),
      photo({ id: 'b', panel: 'motorhaube' }),
      photo({ id: 'c', panel: null }),
      photo({ id: 'd', panel: 'dach' }),
    ];
    expect(displayGroups(photos).map((group) => [group.panel, group.photos.map((p) => p.id)])).toEqual([
      [null, ['c']],
      ['motorhaube', ['b']],
      ['dach', ['a', 'd']],
    ]);
  });

  it('words each refused file as its rule, with the fallback for a code without a text', () => {
    expect(
      refusalLine([
        { name: 'IMG_2.heic', code: 'heic_not_supported' },
        { name: 'x.bin', code: 'something_new' },
      ]),
    ).toBe(
      'IMG_2.heic: HEIC-Fotos (iPhone) werden noch nicht unterstützt. Bitte als JPEG exportieren. · x.bin: Aktion nicht möglich (something_new).',
    );
  });

  it.each([
    [1536, 2, 2],
    [400, 0, 1],
    [300, 0, 1],
    [20480, 20, 20],
  ])('shows %i bytes as %i KB for a photo and %i KB for a document', (bytes, photoKb, documentKb) => {
    expect(photoSizeKb(bytes)).toBe(photoKb);
    expect(documentSizeKb(bytes)).toBe(documentKb);
  });
});

describe('usePhotoUrls', () => {
  function host() {
    let loaders!: ReturnType<typeof usePhotoUrls>;
    const wrapper = mount(
      defineComponent(() => {
        loaders = usePhotoUrls();
        return () => h('div');
      }),
    );
    return { wrapper, loaders: () => loaders };
  }

  it('sends one request per key while it is in flight, and answers the stored URL afterwards', async () => {
    const bytes = deferred<ArrayBuffer>();
    mock.photoThumbnail.mockReturnValue(bytes.promise);
    const { loaders } = host();
    const first = loaders().thumbnail('p1');
    const second = loaders().thumbnail('p1');
    bytes.resolve(new ArrayBuffer(4));
    expect(await first).toBe('blob:test/1');
    expect(await second).toBe('blob:test/1');
    expect(await loaders().thumbnail('p1')).toBe('blob:test/1');
    expect(mock.photoThumbnail).toHaveBeenCalledTimes(1);
    expect(mock.photoThumbnail).toHaveBeenCalledWith('p1', 480);
    expect(loaders().urls.get('t:p1')).toBe('blob:test/1');
  });

  it('keeps nothing of a failure, so the next call asks again', async () => {
    mock.photoImage.mockRejectedValueOnce(ruleError('attachment_file_missing')).mockResolvedValueOnce(new ArrayBuffer(4));
    const { loaders } = host();
    await expect(loaders().full('p1', 'image/png')).rejects.toMatchObject({ code: 'attachment_file_missing' });
    expect(loaders().urls.has('f:p1')).toBe(false);
    expect(await loaders().full('p1', 'image/png')).toBe('blob:test/1');
    expect(mock.photoImage).toHaveBeenCalledTimes(2);
  });

  it('revokes every URL when its view goes, also one that arrives afterwards', async () => {
    const late = deferred<ArrayBuffer>();
    mock.photoThumbnail.mockResolvedValueOnce(new ArrayBuffer(4)).mockReturnValueOnce(late.promise);
    mock.photoImage.mockResolvedValue(new ArrayBuffer(4));
    const { wrapper, loaders } = host();
    await loaders().thumbnail('p1');
    await loaders().full('p1', 'image/jpeg');
    const pending = loaders().thumbnail('p2');
    wrapper.unmount();
    expect(vi.mocked(URL.revokeObjectURL).mock.calls.map(([url]) => url)).toEqual(['blob:test/1', 'blob:test/2']);
    expect(loaders().urls.size).toBe(0);
    late.resolve(new ArrayBuffer(4));
    await pending;
    expect(vi.mocked(URL.revokeObjectURL)).toHaveBeenLastCalledWith('blob:test/3');
    expect(loaders().urls.size).toBe(0);
  });
});

describe('PhotosTab', () => {
  async function openTab(photos: Attachment[], calculationPanels: Panel[] = []) {
    mock.listPhotos.mockResolvedValue(photos);
    mock.photoThumbnail.mockResolvedValue(new ArrayBuffer(4));
    mock.photoImage.mockResolvedValue(new ArrayBuffer(4));
    return (await mountView(PhotosTab, { props: { jobId: 'j1', calculationPanels } })).wrapper;
  }

  it('imports onto the chosen panel, which stays chosen; counts the toast; lists refusals; reloads and reports', async () => {
    const wrapper = await openTab([], ['dach']);
    expect(wrapper.get('select[name=import_panel]').findAll('option')[1]!.text()).toBe('Dach');
    await wrapper.get('select[name=import_panel]').setValue('dach');
    mock.importPhotos.mockResolvedValueOnce({
      added: [photo({ id: 'a' }), photo({ id: 'b' })],
      rejected: [{ name: 'IMG_3.HEIC', code: 'heic_not_supported' }],
    });
    await buttonNamed(wrapper, 'Fotos hinzufügen …').trigger('click');
    await flushPromises();
    expect(mock.importPhotos).toHaveBeenCalledWith('j1', 'dach');
    expect(toastTexts()).toEqual(['2 Fotos hinzugefügt']);
    expect(wrapper.get('[role=alert]').text()).toBe(
      'IMG_3.HEIC: HEIC-Fotos (iPhone) werden noch nicht unterstützt. Bitte als JPEG exportieren.',
    );
    expect(mock.listPhotos).toHaveBeenCalledTimes(2);
    expect(wrapper.emitted('changed')).toHaveLength(1);

    // A cancelled choice: no toast, the banner cleared, and still a reload and a recount.
    mock.importPhotos.mockResolvedValueOnce({ added: [], rejected: [] });
    await buttonNamed(wrapper, 'Fotos hinzufügen …').trigger('click');
    await flushPromises();
    expect(mock.importPhotos).toHaveBeenLastCalledWith('j1', 'dach');
    expect(toastTexts()).toEqual(['2 Fotos hinzugefügt']);
    expect(wrapper.find('[role=alert]').exists()).toBe(false);
    expect(mock.listPhotos).toHaveBeenCalledTimes(3);
    expect(wrapper.emitted('changed')).toHaveLength(2);
  });

  it('shows the groups with their counts and the hidden photos only with the box ticked', async () => {
    const wrapper = await openTab([photo({ id: 'a', panel: 'dach', caption: 'Delle' }), photo({ id: 'b' })]);
    expect(wrapper.findAll('[data-test=photo-group] h2').map((title) => title.text())).toEqual(['Ohne Bauteil (1)', 'Dach (1)']);
    expect(wrapper.findAll('[data-test=photo-tile] img').map((img) => img.attributes('alt'))).toEqual(['IMG_0001.jpg', 'Delle']);
    expect(mock.listPhotos).toHaveBeenLastCalledWith('j1', false);
    await wrapper.get('input[name=show_hidden]').setValue(true);
    await flushPromises();
    expect(mock.listPhotos).toHaveBeenLastCalledWith('j1', true);
  });

  it('browses in list order round both ends, by buttons and arrow keys, and offers no arrows for one photo', async () => {
    const photos = [photo({ id: 'a', panel: 'dach', caption: 'Erstes' }), photo({ id: 'b', caption: 'Zweites' })];
    const wrapper = await openTab(photos);
    // The display order puts b first; the viewer still walks the list.
    await wrapper.findAll('[data-test=photo-tile]')[0]!.trigger('click');
    await flushPromises();
    const title = () => openDialog(wrapper).get('h2').text();
    expect(title()).toBe('Zweites');
    await buttonNamedLabel(wrapper, 'Nächstes Foto').trigger('click');
    expect(title()).toBe('Erstes');
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft' }));
    await flushPromises();
    expect(title()).toBe('Zweites');
    // Not while typing a caption.
    openDialog(wrapper).get('input[name=caption]').element.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true }));
    await flushPromises();
    expect(title()).toBe('Zweites');
    expect(mock.photoImage.mock.calls.map(([id]) => id)).toEqual(['b', 'a']);

    wrapper.unmount();
    const single = await openTab([photo()]);
    await single.get('[data-test=photo-tile]').trigger('click');
    expect(openDialog(single).findAll('button[aria-label="Nächstes Foto"]')).toHaveLength(0);
  });

  it('saves caption and panel only when they differ after trimming, and keeps the viewer open', async () => {
    const wrapper = await openTab([photo({ caption: 'Delle' })]);
    await wrapper.get('[data-test=photo-tile]').trigger('click');
    const dialog = () => openDialog(wrapper);
    expect(dialog().get('[data-test=photo-meta]').text()).toBe(`IMG_0001.jpg · 2 KB · hinzugefügt ${formatDateTime('2026-03-01T10:00:00Z')}`);
    const save = () => buttonNamed(dialog(), 'Speichern');
    await dialog().get('input[name=caption]').setValue('  Delle ');
    expect(disabled(save())).toBe(true);
    await dialog().get('input[name=caption]').setValue(' Delle am Dach ');
    await dialog().get('select[name=photo_panel]').setValue('dach');
    expect(disabled(save())).toBe(false);
    mock.updatePhoto.mockResolvedValue(photo({ version: 2, caption: 'Delle am Dach', panel: 'dach' }));
    await save().trigger('click');
    await flushPromises();
    expect(mock.updatePhoto).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'p1', 1, { panel: 'dach', caption: 'Delle am Dach' });
    expect(toastTexts()).toEqual(['Foto gespeichert']);
    expect(dialog().get('h2').text()).toBe('Delle am Dach');
    expect(wrapper.findAll('[data-test=photo-group] h2').map((title) => title.text())).toEqual(['Dach (1)']);
    expect(disabled(save())).toBe(true);
  });

  it('shows a hidden photo as such, shows it again, closes and reloads; a failure stays in the viewer', async () => {
    const wrapper = await openTab([photo({ archived_at: '2026-03-02T10:00:00Z' })]);
    await wrapper.get('[data-test=photo-tile]').trigger('click');
    expect(openDialog(wrapper).text()).toContain('ausgeblendet');
    mock.setPhotoArchived.mockRejectedValueOnce(ruleError('attachment_corrupt'));
    await buttonNamed(openDialog(wrapper), 'Wieder einblenden').trigger('click');
    await flushPromises();
    expect(openDialog(wrapper).get('[role=alert]').text()).toBe('Die Fotodatei wurde verändert oder ist beschädigt.');
    mock.setPhotoArchived.mockResolvedValueOnce(photo({ version: 2 }));
    await buttonNamed(openDialog(wrapper), 'Wieder einblenden').trigger('click');
    await flushPromises();
    expect(mock.setPhotoArchived).toHaveBeenLastCalledWith(expect.stringMatching(OP_ID), 'p1', 1, false);
    expect(toastTexts()).toEqual(['Foto wieder eingeblendet']);
    expect(noDialogOpen(wrapper)).toBe(true);
    expect(mock.listPhotos).toHaveBeenCalledTimes(2);
    expect(wrapper.emitted('changed')).toHaveLength(1);
  });

  it('saves the original with a toast only when a path is chosen', async () => {
    const wrapper = await openTab([photo()]);
    await wrapper.get('[data-test=photo-tile]').trigger('click');
    mock.savePhoto.mockResolvedValueOnce(null).mockResolvedValueOnce('/home/anna/IMG_0001.jpg');
    await buttonNamed(openDialog(wrapper), 'Original speichern …').trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual([]);
    await buttonNamed(openDialog(wrapper), 'Original speichern …').trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual(['Gespeichert: /home/anna/IMG_0001.jpg']);
  });
});

function buttonNamedLabel(wrapper: Wrapper, label: string) {
  return wrapper.get(`button[aria-label="${label}"]`);
}

describe('document rules', () => {
  it('disables the estimate without a saved calculation and the photo report without photos, with the reason', () => {
    const reasons = (hasCalculation: boolean, photoCount: number) =>
      creationTiles({ hasCalculation, photoCount }).map((tile) => [tile.kind, tile.reasonKey]);
    expect(reasons(false, 0)).toEqual([
      ['estimate', 'caseview.disabled_no_calculation'],
      ['repair_order', null],
      ['photo_report', 'caseview.disabled_no_photos'],
      ['handover', null],
      ['acceptance', null],
    ]);
    expect(reasons(true, 1).every(([, reason]) => reason === null)).toBe(true);
  });

  it('leaves out the issued documents whose PDF is already a case document', () => {
    const issued = [listedDocument({ id: 'i1' }), listedDocument({ id: 's1', kind: 'cancellation' })];
    expect(stillToArchive(issued, [caseDocument({ issued_document_id: 'i1' }), caseDocument({ id: 'u', issued_document_id: null })]).map((d) => d.id)).toEqual(['s1']);
  });
});

describe('DocumentsTab', () => {
  const upload = (overrides: Partial<CaseDocument> = {}) =>
    caseDocument({ id: 'u1', kind: 'upload', title: 'Gutachten', file_name: 'gutachten.pdf', size_bytes: 300, issued_document_id: null, ...overrides });
  const sentEmail: EmailMessage = {
    id: 'm1',
    organization_id: 'o1',
    job_id: 'j1',
    data: {
      to: ['a@example.com', 'b@example.com'],
      cc: ['c@example.com'],
      bcc: [],
      subject: 'Ihre Rechnung',
      body: '',
      attachments: [{ document_id: 'cd1', file_name: 'RE-2026-0001.pdf' }],
      message_id: null,
    },
    sent_at: '2026-03-02T09:00:00Z',
    version: 1,
    created_at: '2026-03-02T09:00:00Z',
    updated_at: '2026-03-02T09:00:00Z',
    created_by: 'a1',
    updated_by: 'a1',
    archived_at: null,
  } as EmailMessage;

  async function openTab(options: { documents?: CaseDocument[]; hasCalculation?: boolean; photoCount?: number } = {}) {
    mock.listCaseDocuments.mockResolvedValue(options.documents ?? []);
    mock.listDocuments.mockResolvedValue([
      listedDocument({ id: 'i1', document_number: 'RE-2026-0001' }),
      listedDocument({ id: 's1', kind: 'cancellation', document_number: 'ST-2026-0001', balance: { state: 'cancelled', gross: -14280, paid: 0, outstanding: 0 } }),
      listedDocument({ id: 'x', job_number: 'A-2026-0009' }),
    ]);
    mock.listSentEmails.mockResolvedValue([sentEmail]);
    const props = { jobId: 'j1', jobNumber: 'A-2026-0001', hasCalculation: options.hasCalculation ?? true, photoCount: options.photoCount ?? 1 };
    return (await mountView(DocumentsTab, { props })).wrapper;
  }
  const tile = (wrapper: Wrapper, kind: string) => wrapper.get(`button[data-kind=${kind}]`);

  it('shows the tiles in order, a disabled one with its reason as hint and tooltip', async () => {
    const wrapper = await openTab({ hasCalculation: false, photoCount: 0 });
    expect(wrapper.findAll('button[data-kind]').map((button) => button.text())).toEqual([
      'KVKostenvoranschlagErst Kalkulation speichern',
      'RAReparaturauftragFahrzeug, Schaden, Termine – zur Unterschrift',
      'FFotoberichtNoch keine Fotos',
      'UPÜbergabeprotokollFahrzeugannahme: km-Stand, Zubehör, Vorschäden',
      'ABAbnahmebestätigungFahrzeugrückgabe: Anmerkungen, Unterschriften',
    ]);
    expect([disabled(tile(wrapper, 'estimate')), tile(wrapper, 'estimate').attributes('title')]).toEqual([true, 'Erst Kalkulation speichern']);
    expect(disabled(tile(wrapper, 'photo_report'))).toBe(true);
    expect(disabled(tile(wrapper, 'repair_order'))).toBe(false);
  });

  it('creates a document, opens it, says so and reloads; when opening fails the lists are read all the same', async () => {
    const wrapper = await openTab();
    mock.generateCaseDocument.mockResolvedValue(caseDocument({ id: 'ra', kind: 'repair_order', issued_document_id: null }));
    mock.openCaseDocument.mockResolvedValueOnce(null);
    await tile(wrapper, 'repair_order').trigger('click');
    await flushPromises();
    expect(mock.generateCaseDocument).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'j1', 'repair_order', { tax_code: null, note: null });
    expect(mock.openCaseDocument).toHaveBeenCalledWith('ra');
    expect(toastTexts()).toEqual(['Reparaturauftrag erstellt']);
    expect(mock.listCaseDocuments).toHaveBeenCalledTimes(2);

    mock.openCaseDocument.mockRejectedValueOnce(new (await import('@/api/command_error')).CommandError({ kind: 'io', code: 'open_failed', message: 'no viewer' }));
    await tile(wrapper, 'handover').trigger('click');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Datei konnte nicht geöffnet oder gespeichert werden (no viewer).');
    expect(toastTexts()).toEqual(['Reparaturauftrag erstellt']);
    expect(mock.listCaseDocuments).toHaveBeenCalledTimes(3);
  });

  it('asks for the invoicing setup before an estimate, and sends the dialog choices with one id per opening', async () => {
    const wrapper = await openTab();
    mock.getInvoicingConfig.mockResolvedValueOnce(null);
    await tile(wrapper, 'estimate').trigger('click');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Bitte zuerst die Rechnungsstellung einrichten (Einstellungen → Firma und Allgemein).');
    expect(noDialogOpen(wrapper)).toBe(true);

    mock.getInvoicingConfig.mockResolvedValue(invoicingConfig());
    mock.generateCaseDocument.mockRejectedValueOnce(ruleError('calculation_empty'));
    await tile(wrapper, 'estimate').trigger('click');
    await flushPromises();
    const dialog = openDialog(wrapper);
    const codes = invoicingConfig().config.tax_codes;
    expect((dialog.get('select[name=tax_code]').element as HTMLSelectElement).value).toBe(codes[0]!.code);
    await dialog.get('textarea[name=estimate_note]').setValue('  Gültig 30 Tage ');
    await buttonNamed(dialog, 'Erstellen und öffnen').trigger('click');
    await flushPromises();
    expect(noDialogOpen(wrapper)).toBe(true);
    expect(wrapper.get('[role=alert]').text()).toBe('Die Kalkulation enthält keine Positionen.');
    const [firstId, , kind, options] = mock.generateCaseDocument.mock.calls[0]!;
    expect([kind, options]).toEqual(['estimate', { tax_code: codes[0]!.code, note: 'Gültig 30 Tage' }]);

    await tile(wrapper, 'estimate').trigger('click');
    await flushPromises();
    expect((openDialog(wrapper).get('textarea[name=estimate_note]').element as HTMLTextAreaElement).value).toBe('');
    mock.generateCaseDocument.mockResolvedValueOnce(caseDocument({ id: 'kv', kind: 'estimate', issued_document_id: null }));
    mock.openCaseDocument.mockResolvedValue(null);
    await buttonNamed(openDialog(wrapper), 'Erstellen und öffnen').trigger('click');
    await flushPromises();
    expect(mock.generateCaseDocument.mock.calls[1]![0]).not.toBe(firstId);
    expect(toastTexts()).toEqual(['Kostenvoranschlag erstellt']);
  });

  it('archives an issued document of the job until its PDF is listed, and never hides that PDF', async () => {
    const wrapper = await openTab();
    const archiveButtons = () => wrapper.findAll('[data-test=archive-invoices] button').map((button) => button.text());
    expect(archiveButtons()).toEqual(['Rechnung RE-2026-0001 (142,80 €)', 'Stornorechnung ST-2026-0001 (−142,80 €)']);
    mock.issuedDocumentPdf.mockResolvedValue(caseDocument());
    mock.openCaseDocument.mockResolvedValue(null);
    mock.listCaseDocuments.mockResolvedValue([caseDocument()]);
    await buttonNamed(wrapper, 'Rechnung RE-2026-0001 (142,80 €)').trigger('click');
    await flushPromises();
    expect(mock.issuedDocumentPdf).toHaveBeenCalledWith('i1');
    expect(toastTexts()).toEqual(['PDF für RE-2026-0001 archiviert']);
    expect(archiveButtons()).toEqual(['Stornorechnung ST-2026-0001 (−142,80 €)']);
    const row = wrapper.get('[data-test=case-documents] tbody tr');
    expect(row.text()).toContain('archiviert, unveränderlich');
    expect(row.findAll('button[aria-label=Ausblenden]')).toHaveLength(0);
  });

  it('lists a hidden document with show-again and no e-mail, at least 1 KB, and the sent e-mails with every address', async () => {
    const wrapper = await openTab({ documents: [upload({ archived_at: '2026-03-03T08:00:00Z' })] });
    const row = wrapper.get('[data-test=case-documents] tbody tr');
    expect(row.findAll('td')[3]!.text()).toBe('1 KB');
    expect(disabled(row.get('button[aria-label="Per E-Mail senden"]'))).toBe(true);
    mock.setCaseDocumentArchived.mockResolvedValue(upload({ version: 2 }));
    await row.get('button[aria-label="Wieder einblenden"]').trigger('click');
    await flushPromises();
    expect(mock.setCaseDocumentArchived).toHaveBeenCalledWith(expect.stringMatching(OP_ID), 'u1', 1, false);
    expect(toastTexts()).toEqual(['Wieder eingeblendet']);
    expect(wrapper.get('[data-test=sent-emails] tbody tr').findAll('td').map((cell) => cell.text()).slice(1)).toEqual([
      'a@example.com, b@example.com, c@example.com',
      'Ihre Rechnung',
      'RE-2026-0001.pdf',
    ]);
  });

  it('uploads with a toast naming the file, nothing for a cancelled choice, and reloads either way', async () => {
    const wrapper = await openTab();
    mock.uploadCaseDocument.mockResolvedValueOnce(null).mockResolvedValueOnce(upload());
    await buttonNamed(wrapper, 'Datei hochladen …').trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual([]);
    expect(mock.listCaseDocuments).toHaveBeenCalledTimes(2);
    await buttonNamed(wrapper, 'Datei hochladen …').trigger('click');
    await flushPromises();
    expect(toastTexts()).toEqual(['„Gutachten“ hinzugefügt']);
  });

  it('hands a document to the e-mail dialog and reads the lists again once it was sent', async () => {
    const wrapper = await openTab({ documents: [upload()] });
    mock.prepareEmail.mockResolvedValue({
      job_id: 'j1',
      to: ['a@example.com'],
      subject: 'Gutachten',
      body: 'Hallo',
      attachment: { id: 'u1', title: 'Gutachten', file_name: 'gutachten.pdf' },
      other_documents: [],
    });
    await wrapper.get('[data-test=case-documents] button[aria-label="Per E-Mail senden"]').trigger('click');
    await flushPromises();
    expect(mock.prepareEmail).toHaveBeenCalledWith('u1');
    mock.sendEmail.mockResolvedValue(sentEmail);
    await buttonNamed(openDialog(wrapper), 'Senden').trigger('click');
    await flushPromises();
    expect(noDialogOpen(wrapper)).toBe(true);
    expect(mock.listSentEmails).toHaveBeenCalledTimes(2);
  });
});
