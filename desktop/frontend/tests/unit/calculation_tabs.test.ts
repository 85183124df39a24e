import { flushPromises, mount } from '@vue/test-utils';
import { describe, expect, it, vi } from 'vitest';
import { reactive } from 'vue';
import { api } from '@/api/api';
import type { CalculationData, EstimateItem, LabourUnit, WorkCatalog } from '@/api/types';
import { catalogItem, manualItem, newPanelEntry } from '@/views/case/calculation';
import ExtrasCard from '@/views/case/ExtrasCard.vue';
import ItemPricing from '@/views/case/ItemPricing.vue';
import WorksTab from '@/views/case/WorksTab.vue';
import { calculation, totals } from './case_fixtures';
import { mountView, setUpViewTests } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);

const catalog = (): WorkCatalog => ({
  groups: [
    {
      name: 'Motorhaube',
      section: 'labour',
      panel: 'motorhaube',
      items: [{ key: 'k1', code: 'MH01', description: 'Motorhaube aus-/einbauen', unit_price: 0 }],
    },
    { name: 'Zusatzarbeiten', section: 'labour', panel: null, items: [{ key: 'k2', code: 'ZA01', description: 'Fahrzeugwäsche', unit_price: 2500 }] },
    { name: 'Tür vorne links', section: 'labour', panel: 'tuer_vl', items: [{ key: 'k3', code: 'TV01', description: 'Tür aus-/einbauen', unit_price: 0 }] },
  ],
});

describe('ItemPricing', () => {
  const priced = (unit: LabourUnit, labour: number, item: Partial<EstimateItem> = {}) => {
    const data = reactive(calculation({ labour_unit: unit, rates: { ...calculation().rates!, labour } }));
    const target = reactive({ ...manualItem('labour'), ...item });
    return { data, target, wrapper: mount(ItemPricing, { props: { item: target, data, kinds: ['labour', 'general_pdr'] } }) };
  };

  it.each<[LabourUnit, number, string]>([
    ['hours', 5000, '× 50,00 €'],
    ['aw12', 4500, '× 3,75 €'],
    ['aw10', 5, '× 0,01 €'],
    ['aw12', 6, '× 0,01 €'],
    ['aw12', 5, '× 0,00 €'],
  ])('at %s shows the rate %s per unit, halves rounded up, as %s', async (unit, labour, shown) => {
    const { wrapper } = priced(unit, labour, { rate: 'labour', quantity: '2' });
    expect(wrapper.get('span[title]').text()).toBe(shown);
  });

  it('starts a time at one unit, keeps it from rate to rate, and keeps it behind a fixed price', async () => {
    const { target, wrapper } = priced('hours', 5000, { quantity: '3' });
    const select = wrapper.get('select');
    await select.setValue('labour');
    await flushPromises();
    expect([target.rate, target.quantity]).toEqual(['labour', '1']);
    target.quantity = '2.5';
    await select.setValue('general_pdr');
    await flushPromises();
    expect([target.rate, target.quantity]).toEqual(['general_pdr', '2.5']);
    await select.setValue('fixed');
    await flushPromises();
    expect([target.rate, target.quantity]).toEqual([null, '2.5']);
  });
});

describe('cavity protection in labour units', () => {
  it.each<[LabourUnit, string, string, string]>([
    ['aw12', '25', '2.08', '25'],
    ['aw10', '25', '2.5', '25'],
    ['aw12', '6', '0.5', '6'],
  ])('at %s, %s units store %s hours and show %s', async (unit, typed, hours, shown) => {
    const data = reactive(calculation({ labour_unit: unit }));
    const wrapper = mount(ExtrasCard, { props: { data, totals: totals(), readonly: false } });
    const units = wrapper.get('input[name=cavity_labour_units]');
    await units.setValue(typed);
    expect(data.incidentals.cavity_labour_hours).toBe(hours);
    expect((units.element as HTMLInputElement).value).toBe(shown);
  });

  it('gives an old calculation its day rate once days are entered', async () => {
    mock.getPdrSettings.mockResolvedValue({ value: { ...calculation(), rates: { ...calculation().rates!, rental_car_per_day: 3500 } } as never, version: 2 });
    const data = reactive(calculation({ rates: null }));
    const wrapper = mount(ExtrasCard, { props: { data, totals: totals(), readonly: false } });
    await wrapper.get('input[aria-label="Leihwagen Tage"]').setValue('0');
    expect(mock.getPdrSettings).not.toHaveBeenCalled();
    await wrapper.get('input[aria-label="Leihwagen Tage"]').setValue('2,5');
    await flushPromises();
    expect([data.incidentals.rental_days, data.rates?.rental_car_per_day]).toEqual(['2.5', 3500]);
  });
});

describe('WorksTab', () => {
  async function works(data: CalculationData, given: WorkCatalog = catalog()) {
    const { wrapper } = await mountView(WorksTab, {
      props: { data, totals: totals(), catalog: given, catalogVersion: 4, readonly: false },
    });
    return wrapper;
  }
  const groupNames = (wrapper: Awaited<ReturnType<typeof works>>) =>
    wrapper.findAll('[data-test=work-group] h2').map((heading) => heading.text());

  it('shows the groups of the listed panels and those without a panel, or all of them', async () => {
    const data = reactive(calculation({ panels: [] }));
    const wrapper = await works(data);
    expect(wrapper.text()).toContain('Keine Bauteile in der Kalkulation.');
    expect(groupNames(wrapper)).toEqual(['Zusatzarbeiten']);
    data.panels.push(newPanelEntry('motorhaube'));
    await flushPromises();
    expect(groupNames(wrapper)).toEqual(['Motorhaube', 'Zusatzarbeiten']);
    await wrapper.findAll('[role=tab]').find((tab) => tab.text() === 'Alle Arbeiten anzeigen')!.trigger('click');
    expect(groupNames(wrapper)).toEqual(['Motorhaube · in der Kalkulation', 'Zusatzarbeiten', 'Tür vorne links']);
  });

  it('ticks a work by its row and unticks it by the same row', async () => {
    const data = reactive(calculation());
    const wrapper = await works(data);
    const row = () => wrapper.findAll('[data-test=work-group] tbody tr')[0]!;
    await row().trigger('click');
    expect(data.items).toMatchObject([{ section: 'labour', catalog_ref: 'k2', unit_price: 2500, quantity: '1', panel: null }]);
    expect(row().classes()).toContain('bg-brand-50');
    await row().trigger('click');
    expect(data.items).toEqual([]);
  });

  it('saves a corrected catalog item and changes only the first item taken from it', async () => {
    const given = catalog();
    const taken = catalogItem('labour', given.groups[1]!, given.groups[1]!.items[0]!);
    const data = reactive(calculation({ items: [taken, { ...taken }, { ...manualItem('labour'), description: 'Fahrzeugwäsche' }] }));
    mock.updateWorkCatalog.mockResolvedValue(5);
    const wrapper = await works(data, given);
    await wrapper.get('button[aria-label="Fahrzeugwäsche bearbeiten"]').trigger('click');
    await flushPromises();
    const dialog = document.querySelector('dialog[open]')!;
    const field = (name: string) => dialog.querySelector<HTMLInputElement>(`input[name=${name}]`)!;
    expect([field('code').value, field('description').value, field('unit_price').value]).toEqual(['ZA01', 'Fahrzeugwäsche', '25,00']);
    field('code').value = '';
    field('code').dispatchEvent(new Event('input'));
    field('unit_price').value = '30';
    field('unit_price').dispatchEvent(new Event('input'));
    dialog.querySelector('form')!.dispatchEvent(new Event('submit'));
    await flushPromises();
    const [[, version, sent]] = mock.updateWorkCatalog.mock.calls as [[string, number, WorkCatalog]];
    expect([version, sent.groups[1]!.items[0]]).toEqual([4, { key: 'k2', code: null, description: 'Fahrzeugwäsche', unit_price: 3000 }]);
    expect(given.groups[1]!.items[0]!.unit_price).toBe(2500);
    expect(wrapper.emitted('catalogChanged')).toEqual([[sent, 5]]);
    expect(data.items.map((item) => [item.code, item.unit_price])).toEqual([
      [null, 3000],
      ['ZA01', 2500],
      [null, 0],
    ]);
  });
});
