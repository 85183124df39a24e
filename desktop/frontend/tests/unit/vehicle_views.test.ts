import { flushPromises, type VueWrapper } from '@vue/test-utils';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '@/api/api';
import type { VehicleListItem } from '@/api/types';
import { toasts } from '@/shell/toasts';
import CaseView from '@/views/case/CaseView.vue';
import VehiclesView from '@/views/vehicles/VehiclesView.vue';
import VehicleView from '@/views/vehicles/VehicleView.vue';
import { customer, job, vehicle } from './fixtures';
import { buttonNamed, deferred, mountView, ruleError, setUpViewTests, type Wrapper } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));

const mock = setUpViewTests(api);
// A list's head callback, which the list views pass along.
const head = expect.any(Function);
beforeEach(() => {
  mock.listCustomers.mockResolvedValue([customer({ id: 'c1' }), customer({ id: 'c2', last_name: 'Zweite' })]);
});

const tab = (wrapper: Wrapper, label: string) => {
  const found = wrapper.findAll('[role=tab]').find((button) => button.text() === label);
  if (!found) throw new Error(`no tab "${label}"`);
  return found;
};
const toastTexts = () => toasts.map((toast) => toast.text);
// What the vehicle page hands the case it embeds.
const embeddedCase = (wrapper: VueWrapper) => {
  const { id, embedded, activeTab } = wrapper.getComponent(CaseView).props();
  return { id, embedded, activeTab };
};

describe('VehiclesView', () => {
  it('lists vehicles with their owner, whose link opens the owner and not the vehicle', async () => {
    mock.listVehicles.mockResolvedValue([vehicle({ vin: 'WVWZZZ1KZAW000001', first_registration: '2019-05-02' })]);
    const { wrapper, router } = await mountView(VehiclesView);
    expect(mock.listVehicles.mock.calls).toEqual([[null, '', head]]);
    expect(wrapper.findAll('tbody td').map((td) => td.text())).toEqual([
      'M-AB 1234',
      'VW Golf',
      'WVWZZZ1KZAW000001',
      'Anna Muster',
      '02.05.2019',
    ]);
    await wrapper.get('tbody a').trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/kunden/c1');
  });

  it('searches 200 ms after the last keystroke and offers no add link for a search without hits', async () => {
    vi.useFakeTimers();
    mock.listVehicles.mockResolvedValue([]);
    const { wrapper } = await mountView(VehiclesView);
    expect(wrapper.findAll('a').map((a) => a.text())).toContain('Fahrzeug hinzufügen');
    await wrapper.get('input[type=search]').setValue('M-');
    await wrapper.get('input[type=search]').setValue('M-AB');
    vi.advanceTimersByTime(200);
    await flushPromises();
    expect(mock.listVehicles.mock.calls).toEqual([[null, '', head], [null, 'M-AB', head]]);
    expect(wrapper.text()).toContain('Keine Treffer');
    expect(wrapper.findAll('a').map((a) => a.text())).not.toContain('Fahrzeug hinzufügen');
  });
});

describe('VehiclesView with a long list', () => {
  it('shows the head of a long list at once, then the whole list, and no head after it', async () => {
    const answer = deferred<VehicleListItem[]>();
    let take!: (vehicles: VehicleListItem[]) => void;
    mock.listVehicles.mockImplementationOnce((_customer, _search, head) => {
      take = head!;
      take(Array.from({ length: 50 }, (_, i) => vehicle({ id: `h${i}`, registration_number: `H-${i}` })));
      return answer.promise;
    });
    const { wrapper } = await mountView(VehiclesView);
    expect(wrapper.find('tbody td').text()).toBe('H-0');
    answer.resolve([vehicle()]);
    await flushPromises();
    expect(wrapper.findAll('tbody tr')).toHaveLength(1);
    expect(wrapper.find('tbody td').text()).toBe('M-AB 1234');
    take([vehicle({ registration_number: 'H-late' })]);
    await flushPromises();
    expect(wrapper.find('tbody td').text()).toBe('M-AB 1234');
  });
});

describe('VehicleView for a new vehicle', () => {
  const newVehicle = (query = '?kunde=c1') => mountView(VehicleView, { path: `/fahrzeuge/neu${query}` });

  it('preselects a listed owner from the link and ignores one that is not listed', async () => {
    const listed = await newVehicle('?kunde=c2');
    expect((listed.wrapper.get('select[name=customer_id]').element as HTMLSelectElement).selectedIndex).toBe(2);
    const unlisted = await newVehicle('?kunde=gone');
    expect((unlisted.wrapper.get('select[name=customer_id]').element as HTMLSelectElement).selectedIndex).toBe(0);
  });

  it('creates vehicle and case with one click and lands on the calculation of the new case', async () => {
    mock.createVehicle.mockResolvedValue(vehicle({ id: 'v9' }));
    mock.createJob.mockResolvedValue({ ...job({ id: 'j9', job_number: 'A-2026-0009' }) });
    const { wrapper, router } = await newVehicle();
    await wrapper.get('input[name=make]').setValue('Audi');
    await wrapper.get('input[name=mileage_km]').setValue('120.000');
    await wrapper.get('input[name=damage_type]').setValue('Hagelschaden');
    expect(buttonNamed(wrapper, 'Fahrzeug + Auftrag anlegen').attributes('type')).toBe('submit');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.createVehicle.mock.calls[0]![1]).toMatchObject({ customer_id: 'c1', make: 'Audi', mileage_km: 120000 });
    expect(mock.createJob.mock.calls[0]![1]).toMatchObject({
      customer_id: 'c1',
      vehicle_id: 'v9',
      damage_type: 'Hagelschaden',
      damage_description: null,
    });
    expect(toastTexts()).toEqual(['Fahrzeug und Auftrag A-2026-0009 angelegt']);
    expect(router.currentRoute.value.fullPath).toBe('/fahrzeuge/v9?tab=kalkulation&auftrag=j9');
  });

  it('sends nothing for a case without owner and marks the owner', async () => {
    const { wrapper } = await newVehicle('');
    await wrapper.get('input[name=make]').setValue('Audi');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.createVehicle).not.toHaveBeenCalled();
    expect(wrapper.findAll('.field-error').map((e) => e.text())).toEqual(['Für einen Schadensfall bitte den Halter wählen']);
  });

  it('creates only the vehicle when the case box is cleared, and lands on its vehicle tab', async () => {
    mock.createVehicle.mockResolvedValue(vehicle({ id: 'v9', customer_id: null }));
    const { wrapper, router } = await newVehicle('');
    await wrapper.get('input[name=make]').setValue('Audi');
    await wrapper.get('input[type=checkbox]').setValue(false);
    expect(buttonNamed(wrapper, 'Fahrzeug anlegen').exists()).toBe(true);
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.createJob).not.toHaveBeenCalled();
    expect(toastTexts()).toEqual(['Fahrzeug angelegt']);
    expect(router.currentRoute.value.fullPath).toBe('/fahrzeuge/v9?tab=fahrzeug');
  });

  it('refuses a mileage that is no whole number without sending', async () => {
    const { wrapper } = await newVehicle();
    await wrapper.get('input[name=make]').setValue('Audi');
    await wrapper.get('input[name=mileage_km]').setValue('1,5');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.createVehicle).not.toHaveBeenCalled();
    expect(wrapper.findAll('.field-error').map((e) => e.text())).toEqual(['Ungültige Eingabe']);
  });

  it('saves with the case on a case tab click and opens that tab, or asks for make and owner first', async () => {
    const { wrapper, router } = await newVehicle('');
    await tab(wrapper, 'Fotos').trigger('click');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe(
      'Bitte zuerst Marke und Halter angeben – dann wird der Schadensfall angelegt.',
    );
    expect(wrapper.findAll('.field-error').map((e) => e.text())).toEqual([
      'Pflichtfeld',
      'Für einen Schadensfall bitte den Halter wählen',
    ]);
    expect(mock.createVehicle).not.toHaveBeenCalled();

    mock.createVehicle.mockResolvedValue(vehicle({ id: 'v9' }));
    mock.createJob.mockResolvedValue({ ...job({ id: 'j9' }) });
    await wrapper.get('input[name=make]').setValue('Audi');
    await wrapper.get('select[name=customer_id]').setValue('c1');
    await wrapper.get('input[type=checkbox]').setValue(false);
    await tab(wrapper, 'Fotos').trigger('click');
    await flushPromises();
    expect(mock.createJob).toHaveBeenCalledTimes(1);
    expect(router.currentRoute.value.fullPath).toBe('/fahrzeuge/v9?tab=fotos&auftrag=j9');
  });

  it('replays the vehicle creation with its operation id when only the case failed', async () => {
    mock.createVehicle.mockResolvedValue(vehicle({ id: 'v9' }));
    mock.createJob.mockRejectedValueOnce(ruleError('employee_archived')).mockResolvedValue({ ...job({ id: 'j9' }) });
    const { wrapper } = await newVehicle();
    await wrapper.get('input[name=make]').setValue('Audi');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe(
      'Der Mitarbeiter ist ausgeschieden und kann keinen neuen Aufträgen zugewiesen werden.',
    );
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    const vehicleIds = mock.createVehicle.mock.calls.map(([opId]) => opId);
    const jobIds = mock.createJob.mock.calls.map(([opId]) => opId);
    expect(vehicleIds).toHaveLength(2);
    expect(vehicleIds[1]).toBe(vehicleIds[0]);
    expect(jobIds[1]).toBe(jobIds[0]);
    expect(jobIds[0]).not.toBe(vehicleIds[0]);
  });
});

describe('VehicleView for an existing vehicle', () => {
  const cases = [
    job({ id: 'j3', job_number: 'A-3', status: 'bezahlt', vehicle_id: 'v1' }),
    job({ id: 'j2', job_number: 'A-2', status: 'in_bearbeitung', vehicle_id: 'v1', damage_type: 'Hagelschaden' }),
    job({ id: 'j1', job_number: 'A-1', status: 'anfrage', vehicle_id: 'v1' }),
  ];
  const existing = (path = '/fahrzeuge/v1') => mountView(VehicleView, { path, props: { id: 'v1' } });

  it('selects the newest unfinished case and writes tab and case into the route', async () => {
    mock.getVehicle.mockResolvedValue(vehicle({ jobs: cases }));
    const { wrapper, router } = await existing();
    expect(router.currentRoute.value.fullPath).toBe('/fahrzeuge/v1?tab=fahrzeug&auftrag=j2');
    expect(wrapper.findAll('select[aria-label="Schadensfall wählen"] option').map((o) => o.text())).toEqual([
      'A-3 · Schaden · Bezahlt',
      'A-2 · Hagelschaden · In Bearbeitung',
      'A-1 · Schaden · Anfrage',
    ]);
    await tab(wrapper, 'Lack').trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/fahrzeuge/v1?tab=lack&auftrag=j2');
    expect(embeddedCase(wrapper)).toEqual({ id: 'j2', embedded: true, activeTab: 'lack' });
  });

  it('opens the case and tab named by the route', async () => {
    mock.getVehicle.mockResolvedValue(vehicle({ jobs: cases }));
    const { wrapper } = await existing('/fahrzeuge/v1?tab=kalkulation&auftrag=j3');
    expect(embeddedCase(wrapper)).toEqual({ id: 'j3', embedded: true, activeTab: 'kalkulation' });
    expect(tab(wrapper, 'Kalkulation').attributes('aria-selected')).toBe('true');
  });

  it('enables saving only while the form differs from what was loaded, and saves at the loaded version', async () => {
    mock.getVehicle.mockResolvedValue(vehicle());
    mock.updateVehicle.mockResolvedValue(vehicle());
    const { wrapper } = await existing();
    const save = () => buttonNamed(wrapper, 'Speichern');
    expect(save().attributes('disabled')).toBeDefined();
    await wrapper.get('input[name=color]').setValue('Blau');
    expect(save().attributes('disabled')).toBeUndefined();
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.updateVehicle.mock.calls[0]!.slice(1, 3)).toEqual(['v1', 3]);
    expect(mock.updateVehicle.mock.calls[0]![3]).toMatchObject({ color: 'Blau', make: 'VW' });
    expect(toastTexts()).toEqual(['Fahrzeug gespeichert']);
    expect(mock.getVehicle).toHaveBeenCalledTimes(2);
    expect(save().attributes('disabled')).toBeDefined();
    await wrapper.get('input[name=color]').setValue('Rot');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    const [first, second] = mock.updateVehicle.mock.calls.map(([opId]) => opId);
    expect(second).not.toBe(first);
  });

  it('creates a case when a case tab is clicked on a vehicle without cases', async () => {
    mock.getVehicle
      .mockResolvedValueOnce(vehicle())
      .mockResolvedValue(vehicle({ jobs: [job({ id: 'j5', job_number: 'A-5', vehicle_id: 'v1' })] }));
    mock.createJob.mockResolvedValue({ ...job({ id: 'j5', job_number: 'A-5' }) });
    const { wrapper, router } = await existing();
    expect(wrapper.text()).toContain('Ein Klick auf einen Tab legt einen Schadensfall für dieses Fahrzeug an.');
    expect(tab(wrapper, 'Fotos').attributes('title')).toBe('Legt einen Schadensfall an');
    await tab(wrapper, 'Fotos').trigger('click');
    await flushPromises();
    expect(mock.createJob.mock.calls[0]![1]).toMatchObject({ customer_id: 'c1', vehicle_id: 'v1', damage_type: null });
    expect(toastTexts()).toEqual(['Schadensfall A-5 angelegt']);
    expect(router.currentRoute.value.fullPath).toBe('/fahrzeuge/v1?tab=fotos&auftrag=j5');
  });

  it('asks for a saved owner before creating a case', async () => {
    mock.getVehicle.mockResolvedValue(vehicle({ customer_id: null, customer_name: null }));
    const { wrapper } = await existing();
    await wrapper.get('select[name=customer_id]').setValue('c1');
    await buttonNamed(wrapper, 'Neu').trigger('click');
    await flushPromises();
    expect(mock.createJob).not.toHaveBeenCalled();
    expect(wrapper.get('[role=alert]').text()).toBe(
      'Bitte zuerst den Halter angeben und speichern – dann wird der Schadensfall angelegt.',
    );
    expect(wrapper.get('.field-error').text()).toBe('Für einen Schadensfall bitte den Halter wählen und speichern');
  });

  it('keeps an archived vehicle read only, with case tabs closed while it has no case', async () => {
    mock.getVehicle.mockResolvedValue(vehicle({ archived_at: '2026-03-05T10:00:00Z' }));
    const { wrapper } = await existing();
    expect(wrapper.findAll('button').map((b) => b.text())).not.toContain('Speichern');
    expect(wrapper.findAll('button').map((b) => b.text())).not.toContain('Neu');
    expect(tab(wrapper, 'Fotos').attributes('disabled')).toBeDefined();
    expect(tab(wrapper, 'Fahrzeug').attributes('disabled')).toBeUndefined();
    expect(wrapper.findAll('fieldset').every((f) => f.attributes('disabled') !== undefined)).toBe(true);
    expect(buttonNamed(wrapper, 'Wiederherstellen').exists()).toBe(true);
  });

  it('shows the rule text when archiving a vehicle with open jobs', async () => {
    mock.getVehicle.mockResolvedValue(vehicle({ jobs: cases }));
    mock.setVehicleArchived.mockRejectedValue(ruleError('vehicle_has_open_jobs'));
    const { wrapper } = await existing();
    await buttonNamed(wrapper, 'Archivieren').trigger('click');
    await flushPromises();
    const dialog = wrapper.findAll('dialog').find((d) => d.text() !== '')!;
    expect(dialog.text()).toContain('Fahrzeug archivieren?');
    await buttonNamed(dialog, 'Archivieren').trigger('click');
    await flushPromises();
    expect(mock.setVehicleArchived).toHaveBeenCalledWith(expect.any(String), 'v1', 3, true);
    expect(wrapper.get('[role=alert]').text()).toBe('Das Fahrzeug hat noch offene Aufträge.');
  });
});
