import { flushPromises, mount } from '@vue/test-utils';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h, ref } from 'vue';
import { api } from '@/api/api';
import { CommandError } from '@/api/command_error';
import { toasts } from '@/shell/toasts';
import SendEmailDialog from '@/views/email/SendEmailDialog.vue';
import { preparedEmail } from './invoice_fixtures';
import { buttonNamed, deferred, setUpViewTests, validationError } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);
// Tests that answer the preparation themselves override this.
beforeEach(() => {
  mock.prepareEmail.mockResolvedValue(preparedEmail());
});

// The dialog as a view holds it: open while the view holds a document id, closed on its events.
function host() {
  const documentId = ref<string | null>(null);
  const sent = vi.fn();
  const Host = defineComponent(() => () =>
    h(SendEmailDialog, {
      documentId: documentId.value,
      onClose: () => (documentId.value = null),
      onSent: () => {
        sent();
        documentId.value = null;
      },
    }),
  );
  const wrapper = mount(Host, { attachTo: document.body });
  const field = (name: string) => wrapper.get(`[name=${name}]`);
  return { wrapper, documentId, sent, field };
}

async function openOn(id = 'cd1') {
  const dialog = host();
  dialog.documentId.value = id;
  await flushPromises();
  return dialog;
}

describe('SendEmailDialog', () => {
  it('says it is preparing, then fills the form with the proposal and an empty copy field', async () => {
    const prepared = deferred<ReturnType<typeof preparedEmail>>();
    mock.prepareEmail.mockReturnValue(prepared.promise);
    const { wrapper, documentId, field } = host();
    documentId.value = 'cd1';
    await flushPromises();
    expect(wrapper.get('dialog').text()).toContain('Wird vorbereitet …');
    expect(wrapper.find('form').exists()).toBe(false);
    expect(buttonNamed(wrapper, 'Senden').attributes('disabled')).toBeDefined();
    prepared.resolve(preparedEmail({ to: ['anna@example.org', 'buero@example.org'] }));
    await flushPromises();
    expect(mock.prepareEmail).toHaveBeenCalledWith('cd1');
    const value = (name: string) => (field(name).element as HTMLInputElement).value;
    expect([value('to'), value('cc'), value('subject'), value('body')]).toEqual([
      'anna@example.org, buero@example.org',
      '',
      'Ihre Rechnung RE-2026-0001',
      'Guten Tag Anna Muster, anbei Ihre Rechnung.',
    ]);
    expect(wrapper.get('[data-test=attachment]').text()).toBe('Rechnung RE-2026-0001RE-2026-0001.pdf');
    expect(wrapper.get('[data-test=more-documents]').attributes('open')).toBeUndefined();
  });

  it('sends the split addresses, the prepared attachment first and the ticked ones in ticking order', async () => {
    const { wrapper, field, sent } = await openOn();
    await field('to').setValue('anna@example.org;  buero@example.org ,chef@example.org');
    await field('cc').setValue(' , ;');
    await field('subject').setValue('Rechnung und Fotos');
    const boxes = wrapper.findAll('[data-test=more-documents] input[type=checkbox]');
    await boxes[1]!.setValue(true);
    await boxes[0]!.setValue(true);
    mock.sendEmail.mockResolvedValue({} as never);
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.sendEmail).toHaveBeenCalledWith(expect.stringMatching(/^[0-9a-f-]{36}$/), {
      job_id: 'j1',
      document_ids: ['cd1', 'cd3', 'cd2'],
      to: ['anna@example.org', 'buero@example.org', 'chef@example.org'],
      cc: [],
      subject: 'Rechnung und Fotos',
      body: 'Guten Tag Anna Muster, anbei Ihre Rechnung.',
    });
    expect(toasts.map((toast) => toast.text)).toEqual([
      'E-Mail an anna@example.org, buero@example.org, chef@example.org gesendet',
    ]);
    expect(sent).toHaveBeenCalledTimes(1);
    expect(wrapper.get('dialog').text()).toBe('');
  });

  it('keeps the form after a failure, retries with the same operation id, and draws a new one when opened again', async () => {
    const { wrapper, documentId, field } = await openOn();
    mock.sendEmail
      .mockRejectedValueOnce(validationError([{ field: 'to', code: 'required' }]))
      .mockRejectedValueOnce(new CommandError({ kind: 'email', code: 'smtp_rejected', message: '550 mailbox unavailable' }));
    await field('to').setValue(' , ');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.sendEmail.mock.calls[0]![1].to).toEqual([]);
    expect(wrapper.findAll('[role=alert] li').map((item) => item.text())).toEqual(['An: Pflichtfeld']);
    expect(field('to').classes()).toContain('input-error');
    await field('to').setValue('anna@example.org');
    await buttonNamed(wrapper, 'Senden').trigger('click');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Der Mailserver hat die Nachricht abgelehnt (550 mailbox unavailable).');
    expect((field('subject').element as HTMLInputElement).value).toBe('Ihre Rechnung RE-2026-0001');
    await buttonNamed(wrapper, 'Abbrechen').trigger('click');
    await flushPromises();
    documentId.value = 'cd1';
    await flushPromises();
    expect(wrapper.find('[role=alert]').exists()).toBe(false);
    mock.sendEmail.mockResolvedValue({} as never);
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    const [first, retry, reopened] = mock.sendEmail.mock.calls.map(([opId]) => opId);
    expect(retry).toBe(first);
    expect(reopened).not.toBe(first);
  });

  it('shows a failed preparation with no form and a disabled send button', async () => {
    mock.prepareEmail.mockRejectedValue(new CommandError({ kind: 'email', code: 'email_not_configured', message: 'x' }));
    const { wrapper } = await openOn();
    expect(wrapper.get('[role=alert]').text()).toBe('Noch kein E-Mail-Konto eingerichtet (Einstellungen → E-Mail).');
    expect(wrapper.find('form').exists()).toBe(false);
    expect(wrapper.text()).not.toContain('Wird vorbereitet');
    expect(buttonNamed(wrapper, 'Senden').attributes('disabled')).toBeDefined();

  });

  it('fills the form from the latest document when an earlier preparation answers late', async () => {
    const early = deferred<ReturnType<typeof preparedEmail>>();
    mock.prepareEmail.mockReturnValueOnce(early.promise).mockResolvedValueOnce(preparedEmail({ subject: 'Mahnung' }));
    const { wrapper, documentId, field } = host();
    documentId.value = 'cd1';
    await flushPromises();
    documentId.value = 'cd-r1';
    await flushPromises();
    early.resolve(preparedEmail({ subject: 'Rechnung' }));
    await flushPromises();
    expect((field('subject').element as HTMLInputElement).value).toBe('Mahnung');
    expect(wrapper.find('[role=alert]').exists()).toBe(false);
  });
});

