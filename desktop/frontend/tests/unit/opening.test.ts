import { flushPromises, mount } from '@vue/test-utils';
import { describe, expect, it, vi } from 'vitest';
import { defineComponent, h, nextTick, ref } from 'vue';
import { useOpening, type Opening } from '@/components/opening';

// A dialog's setup reduced to its openings: `held` is what keeps it open.
function dialogHeldBy<T>(initial: T, start: (held: unknown) => unknown = () => undefined) {
  const held = ref(initial);
  const starts: unknown[] = [];
  const close = vi.fn();
  let opening: Opening | null = null;
  const errorHandler = vi.fn();
  mount(
    defineComponent({
      setup() {
        opening = useOpening(
          () => held.value,
          (value) => {
            starts.push(value);
            return start(value);
          },
          close,
        );
        return () => h('div');
      },
    }),
    { global: { config: { errorHandler } } },
  );
  const set = async (value: T) => {
    held.value = value;
    await nextTick();
  };
  return { set, starts, close, errorHandler, opId: () => opening!.opId() };
}

describe('useOpening', () => {
  it.each([
    { source: 'an open flag', closed: false, first: true, second: true },
    { source: 'the record it is open for', closed: null, first: 'd1', second: 'd2' },
  ])('starts every opening by $source with an id of its own, kept until the next', async ({ closed, first, second }) => {
    const dialog = dialogHeldBy<unknown>(closed);
    expect(dialog.starts).toEqual([]);
    await dialog.set(first);
    const firstId = dialog.opId();
    expect(dialog.opId()).toBe(firstId);
    await dialog.set(closed);
    expect(dialog.close).toHaveBeenCalledTimes(2); // mounted closed, then closed
    expect(dialog.opId()).toBe(firstId);
    await dialog.set(second);
    expect(dialog.starts).toEqual([first, second]);
    expect(dialog.opId()).not.toBe(firstId);
  });

  it('takes a change from one record straight to another for a new opening', async () => {
    const dialog = dialogHeldBy<string | null>('d1');
    const firstId = dialog.opId();
    await dialog.set('d2');
    expect(dialog.starts).toEqual(['d1', 'd2']);
    expect(dialog.close).not.toHaveBeenCalled();
    expect(dialog.opId()).not.toBe(firstId);
  });

  it('hands a failure of the start that it does not catch to the page', async () => {
    const failure = new Error('list unreadable');
    const dialog = dialogHeldBy(false, () => Promise.reject(failure));
    await dialog.set(true);
    await flushPromises();
    expect(dialog.errorHandler).toHaveBeenCalledWith(failure, expect.anything(), expect.any(String));
  });
});
