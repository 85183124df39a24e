import { mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Component, defineComponent, h, shallowRef } from 'vue';
import OptionList from '@/components/OptionList.vue';
import { OFFER_SLICE, useSlicedOffer } from '@/components/sliced_offer';

const numbers = (count: number) => Array.from({ length: count }, (_, i) => i);

describe('useSlicedOffer', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['requestAnimationFrame'] }));
  afterEach(() => vi.useRealTimers());
  const frame = () => vi.advanceTimersToNextFrame();

  it('offers a short list whole and a long one a slice a frame until it is whole', () => {
    const { offered, offer } = useSlicedOffer<number>();
    offer(numbers(OFFER_SLICE));
    expect(offered.value).toHaveLength(OFFER_SLICE);
    const long = numbers(2 * OFFER_SLICE + 1);
    offer(long);
    expect(offered.value).toEqual(numbers(OFFER_SLICE));
    frame();
    expect(offered.value).toHaveLength(2 * OFFER_SLICE);
    frame();
    expect(offered.value).toBe(long);
    frame();
    expect(offered.value).toBe(long);
  });

  it('offers the chosen item in the first slice, whatever its place', () => {
    const { offered, offer } = useSlicedOffer<number>();
    offer(numbers(3 * OFFER_SLICE), (n) => n === OFFER_SLICE + 7);
    expect(offered.value).toEqual(numbers(OFFER_SLICE + 8));
  });

  it('stops filling a list once another is offered, and offers the last one again from its start', () => {
    const { offered, offer, again } = useSlicedOffer<number>();
    offer(numbers(3 * OFFER_SLICE));
    offer([1, 2]);
    frame();
    frame();
    expect(offered.value).toEqual([1, 2]);
    offer(numbers(2 * OFFER_SLICE));
    frame();
    again();
    expect(offered.value).toHaveLength(OFFER_SLICE);
  });
});

describe('OptionList', () => {
  it('draws a list that grows, and one changed anywhere, as it stands', async () => {
    const items = shallowRef(Array.from({ length: 600 }, (_, i) => ({ id: `i${i}`, label: `Nr. ${i}` })));
    const text = (item: { label: string }) => item.label;
    const wrapper = mount(defineComponent(() => () => h('select', [h(OptionList as Component, { items: items.value, text })])));
    const options = () => wrapper.findAll('option').map((option) => [option.attributes('value'), option.text()]);
    const expected = () => items.value.map((item) => [item.id, item.label]);
    expect(options()).toEqual(expected());
    items.value = [...items.value, { id: 'new', label: 'Neu' }];
    await wrapper.vm.$nextTick();
    expect(options()).toEqual(expected());
    // The first item and the length of every block stay, one item within a block changes.
    items.value = items.value.map((item, i) => (i === 300 ? { id: 'other', label: 'Anders' } : item));
    await wrapper.vm.$nextTick();
    expect(options()).toEqual(expected());
    items.value = items.value.slice(0, 10);
    await wrapper.vm.$nextTick();
    expect(options()).toEqual(expected());
  });
});
