import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h, nextTick, ref, withDirectives } from 'vue';
import Modal from '@/components/Modal.vue';
import { vOpens } from '@/components/row_link';

afterEach(() => {
  document.body.innerHTML = '';
});

// A Modal mounted closed and then opened, as every owner holds it, with the given body and footer.
async function openModal(body: () => unknown, footer?: () => unknown, props: Record<string, unknown> = {}) {
  const open = ref(false);
  const closed = vi.fn();
  const Host = defineComponent(
    () => () =>
      h(
        Modal,
        { open: open.value, title: 'Dialog', onClose: closed, ...props },
        footer ? { default: body, footer } : { default: body },
      ),
  );
  const wrapper = mount(Host, { attachTo: document.body });
  open.value = true;
  await flushPromises();
  return { wrapper, open, closed };
}

const focused = () => {
  const element = document.activeElement as HTMLElement | null;
  return element?.getAttribute('name') ?? element?.textContent?.trim() ?? element?.tagName;
};
const cancelButton = () => h('button', { type: 'button' }, 'Abbrechen');

describe('dialogs start at their first field', () => {
  it.each([
    ['the first input, not the close button', () => [h('input', { name: 'first' }), h('input', { name: 'second' })], 'first'],
    ['past a disabled field', () => [h('select', { name: 'job', disabled: true }), h('input', { name: 'appointment' })], 'appointment'],
    ['past a hidden input, to a select', () => [h('input', { type: 'hidden', name: 'id' }), h('select', { name: 'tax_code' })], 'tax_code'],
    ['a text area', () => [h('p', 'Text'), h('textarea', { name: 'reason' })], 'reason'],
    ['without a field the first control of the body', () => [h('button', { type: 'button' }, 'Motorhaube')], 'Motorhaube'],
    ['without any control in the body the first of the footer', () => [h('p', 'Wirklich?')], 'Abbrechen'],
  ])('%s', async (_case, body, expected) => {
    await openModal(body, cancelButton);
    expect(focused()).toBe(expected);
  });

  it('starts where the owner says, when that is there', async () => {
    await openModal(() => [h('input', { name: 'caption' }), h('button', { type: 'button', 'data-start': '' }, 'Weiter')], undefined, {
      initialFocus: '[data-start]',
    });
    expect(focused()).toBe('Weiter');
  });

  it('moves to a field that arrives later, unless the user has moved on', async () => {
    const ready = ref(false);
    await openModal(() => (ready.value ? [h('input', { name: 'to' })] : [h('p', 'Wird vorbereitet …')]), cancelButton);
    expect(focused()).toBe('Abbrechen');
    ready.value = true;
    await flushPromises();
    expect(focused()).toBe('to');

    document.body.innerHTML = '';
    const later = ref(false);
    const { wrapper } = await openModal(() => (later.value ? [h('input', { name: 'to' })] : [h('p', '…')]), cancelButton);
    const close = wrapper.get('header button').element as HTMLElement;
    close.focus();
    later.value = true;
    await flushPromises();
    expect(document.activeElement).toBe(close);
  });

  it('keeps Tab inside, both ways, and Escape asks the owner to close', async () => {
    const { wrapper, closed } = await openModal(() => [h('input', { name: 'first' }), h('input', { name: 'last_field' })], cancelButton);
    const dialog = wrapper.get('dialog').element;
    const close = wrapper.get('header button').element as HTMLElement;
    const footer = wrapper.get('footer button').element as HTMLElement;
    const tab = (shiftKey: boolean) => {
      const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true });
      document.activeElement!.dispatchEvent(event);
      return event.defaultPrevented;
    };
    footer.focus();
    expect(tab(false)).toBe(true);
    expect(document.activeElement).toBe(close);
    expect(tab(true)).toBe(true);
    expect(document.activeElement).toBe(footer);
    // In between, Tab is the browser's own.
    (dialog.querySelector('input[name=first]') as HTMLElement).focus();
    expect(tab(false)).toBe(false);

    const cancel = new Event('cancel', { cancelable: true });
    dialog.dispatchEvent(cancel);
    expect(cancel.defaultPrevented).toBe(true);
    expect(closed).toHaveBeenCalledTimes(1);
  });
});

describe('a dialog gives the focus back to the control that opened it', () => {
  // The opener stands outside the dialog; it has the focus when the owner opens the dialog.
  async function openFrom(openerShown: () => boolean) {
    const open = ref(false);
    const Host = defineComponent(
      () => () =>
        h('div', [
          openerShown() ? h('button', { type: 'button', onClick: () => (open.value = true) }, 'Öffnen') : null,
          h('button', { type: 'button' }, 'Danach'),
          h(Modal, { open: open.value, title: 'Dialog', onClose: () => (open.value = false) }, { default: () => [h('input', { name: 'first' })] }),
        ]),
    );
    const wrapper = mount(Host, { attachTo: document.body });
    const opener = wrapper.findAll('button').find((button) => button.text() === 'Öffnen')!.element as HTMLElement;
    opener.focus();
    open.value = true;
    await flushPromises();
    expect(focused()).toBe('first');
    return { wrapper, open, opener };
  }

  it('on Escape, as on the close button', async () => {
    for (const close of ['escape', 'button'] as const) {
      const { wrapper, opener } = await openFrom(() => true);
      const dialog = wrapper.get('dialog').element;
      if (close === 'escape') dialog.dispatchEvent(new Event('cancel', { cancelable: true }));
      else await wrapper.get('dialog header button').trigger('click');
      await flushPromises();
      expect(document.activeElement).toBe(opener);
      wrapper.unmount();
    }
  });

  it('not away from where the owner put the focus meanwhile', async () => {
    const { wrapper, open } = await openFrom(() => true);
    const after = wrapper.findAll('button').find((button) => button.text() === 'Danach')!.element as HTMLElement;
    after.focus();
    open.value = false;
    await flushPromises();
    expect(document.activeElement).toBe(after);
  });
});

describe('rows that open a record', () => {
  // Two rows bound as the views bind them, each with a link of its own inside.
  const table = (open: (name: string) => void) =>
    mount(
      defineComponent(
        () => () =>
          h('table', [
            h(
              'tbody',
              ['Anna', 'Bernd'].map((name) =>
                withDirectives(h('tr', { key: name, class: 'clickable' }, [h('td', name), h('td', [h('a', { href: '#/other' }, 'Halter')])]), [
                  [vOpens, () => open(name)],
                ]),
              ),
            ),
          ]),
      ),
      { attachTo: document.body },
    );

  it('are reached by Tab and opened with Enter or a click, but Enter on a link inside stays the link\'s', async () => {
    const open = vi.fn();
    const wrapper = table(open);
    const [first, second] = wrapper.findAll('tr').map((row) => row.element as HTMLElement);
    expect([first!.tabIndex, second!.tabIndex]).toEqual([0, 0]);
    const key = (target: HTMLElement, name: string) =>
      target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
    key(second!, 'Enter');
    key(first!, ' ');
    first!.click();
    key(first!.querySelector('a')!, 'Enter');
    await nextTick();
    expect(open.mock.calls).toEqual([['Bernd'], ['Anna']]);
  });
});
