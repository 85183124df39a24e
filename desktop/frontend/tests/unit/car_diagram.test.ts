import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Panel } from '@/api/types';
import { PANELS } from '@/labels';
import { carDiagramRegions, hiddenPanels } from '@/views/case/car_regions';
import { newPanelEntry } from '@/views/case/calculation';
import CalculationTab from '@/views/case/CalculationTab.vue';
import CarDiagram from '@/views/case/CarDiagram.vue';
import { calculation, totals } from './case_fixtures';

// Where each outline must lie on the drawing: [x from, x to, y from, y to], one box per outline.
const BOXES: Record<string, [number, number, number, number][]> = {
  seitenwand_hl: [
    [33100, 41100, 6300, 13500],
    [37600, 39100, 9100, 10900],
  ],
  tuer_hl: [[29500, 37500, 9800, 20200]],
  tuer_vl: [[21800, 29800, 14400, 25000]],
  kotfluegel_vl: [[13700, 22100, 19200, 26600]],
  heckklappe: [[38400, 40300, 4800, 7000]],
  dachholm_r: [[27300, 36400, 700, 6400]],
  schweller_l: [[21000, 34900, 17000, 27100]],
  dachholm_l: [[20700, 35800, 5800, 19500]],
  dach: [
    [15700, 34800, 1500, 12800],
    [18800, 27100, 5300, 9900],
  ],
  motorhaube: [[2500, 19700, 13100, 25100]],
};

const points = (outline: string) =>
  [...outline.matchAll(/(-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)/g)].map((match) => [Number(match[1]), Number(match[2])]);

function diagram(selected: Panel[] = [], active: Panel | null = null) {
  return mount(CarDiagram, { props: { selected, active } });
}

const outlines = (wrapper: ReturnType<typeof diagram>, panel: Panel) => wrapper.findAll(`path[data-panel=${panel}]`);

describe('the car drawing', () => {
  it('has twelve outlines for ten panels, each within its box', () => {
    const boxesLeft = Object.fromEntries(Object.entries(BOXES).map(([panel, boxes]) => [panel, [...boxes]]));
    for (const [panel, outline] of carDiagramRegions) {
      const [xs, ys] = [points(outline).map(([x]) => x!), points(outline).map(([, y]) => y!)];
      const box = boxesLeft[panel]!.findIndex(
        ([x0, x1, y0, y1]) => Math.min(...xs) >= x0 && Math.max(...xs) <= x1 && Math.min(...ys) >= y0 && Math.max(...ys) <= y1,
      );
      expect(box, `${panel}: ${outline}`).toBeGreaterThanOrEqual(0);
      boxesLeft[panel]!.splice(box, 1);
    }
    expect(Object.values(boxesLeft).flat()).toEqual([]);
  });

  it('offers the nine hidden panels as buttons in the order of the panel list', () => {
    const wrapper = diagram();
    expect(hiddenPanels).toEqual(PANELS.filter((panel) => !(panel in BOXES)));
    expect(wrapper.findAll('button').map((button) => button.text())).toEqual([
      'Stoßfänger vorne',
      'Kotflügel vorne rechts',
      'A-Säule links',
      'A-Säule rechts',
      'Tür vorne rechts',
      'Tür hinten rechts',
      'Schweller rechts',
      'Seitenwand hinten rechts',
      'Stoßfänger hinten',
    ]);
  });

  it('draws each panel once per outline, labelled, focusable and pressed when selected', () => {
    const wrapper = diagram(['dach', 'motorhaube'], 'motorhaube');
    for (const panel of Object.keys(BOXES) as Panel[]) {
      const found = outlines(wrapper, panel);
      expect(found, panel).toHaveLength(BOXES[panel]!.length);
      for (const outline of found) {
        expect(outline.attributes()).toMatchObject({ role: 'button', tabindex: '0' });
        expect(outline.attributes('aria-pressed')).toBe(String(panel === 'dach' || panel === 'motorhaube'));
      }
    }
    expect(outlines(wrapper, 'dach')[0]!.attributes('aria-label')).toBe('Dach');
    // Active darker and denser than selected; the rest transparent.
    expect(outlines(wrapper, 'motorhaube')[0]!.attributes()).toMatchObject({ fill: 'var(--color-brand-700)', 'fill-opacity': '0.6' });
    expect(outlines(wrapper, 'dach')[1]!.attributes()).toMatchObject({ fill: 'var(--color-brand-500)', 'fill-opacity': '0.45' });
    expect(outlines(wrapper, 'tuer_vl')[0]!.attributes('fill-opacity')).toBe('0');
  });

  it('selects on click, Enter and Space, and on nothing else', async () => {
    const wrapper = diagram();
    const door = outlines(wrapper, 'tuer_vl')[0]!;
    await door.trigger('click');
    await door.trigger('keydown', { key: 'Enter' });
    await door.trigger('keydown', { key: ' ' });
    await door.trigger('keydown', { key: 'a' });
    await wrapper.findAll('button')[0]!.trigger('click');
    expect(wrapper.emitted('select')).toEqual([['tuer_vl'], ['tuer_vl'], ['tuer_vl'], ['stossfaenger_vorne']]);
  });

  it('names the hovered panel, else the active one, else how to pick', async () => {
    const wrapper = diagram([], 'dach');
    const caption = () => wrapper.findAll('p')[0]!.text();
    expect(caption()).toBe('Dach');
    await outlines(wrapper, 'heckklappe')[0]!.trigger('focus');
    expect(caption()).toBe('Heckklappe / Kofferraumdeckel');
    await outlines(wrapper, 'heckklappe')[0]!.trigger('blur');
    await wrapper.setProps({ active: null });
    expect(caption()).toBe('Bauteil anklicken, um es in die Kalkulation aufzunehmen');
  });

  it('says where the drawing is missing when it cannot be loaded', async () => {
    const wrapper = diagram();
    await wrapper.get('image').trigger('error');
    expect(wrapper.text()).toContain('Fahrzeugzeichnung nicht gefunden (public/car/car_base.svg).');
  });
});

describe('picking a panel on the drawing', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.body.innerHTML = '';
  });

  // The editor lies below the drawing, out of sight on a small screen.
  // (Read-only, the fields are disabled by their fieldset and take no focus in a browser.)
  it.each<[string, boolean, Panel[]]>([
    ['a panel added: its editor comes into view with its first field focused', false, ['dach']],
    ['a listed panel in a read-only case: its editor comes into view', true, ['dach', 'motorhaube']],
  ])('%s', async (_case, readonly, listed) => {
    const scrolled: Element[] = [];
    vi.spyOn(Element.prototype, 'scrollIntoView').mockImplementation(function (this: Element) {
      scrolled.push(this);
    });
    const data = calculation({ panels: listed.map(newPanelEntry) });
    const wrapper = mount(CalculationTab, { props: { data, totals: totals(), readonly }, attachTo: document.body });
    expect(wrapper.get('[data-test=panel-editor] h2').text()).toBe('Dach');
    await wrapper.get('path[data-panel=motorhaube]').trigger('click');
    await flushPromises();
    const editor = wrapper.get('[data-test=panel-editor]');
    expect(editor.get('h2').text()).toBe('Motorhaube');
    expect(scrolled).toEqual([editor.element.closest('fieldset')]);
    if (!readonly) expect(document.activeElement).toBe(editor.find('input').element);
  });
});
