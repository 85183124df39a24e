import { flushPromises } from '@vue/test-utils';
import { describe, expect, it, vi } from 'vitest';
import { api } from '@/api/api';
import type { Customer } from '@/api/types';
import { toasts } from '@/shell/toasts';
import CustomerDetailView from '@/views/customers/CustomerDetailView.vue';
import CustomerForm from '@/views/customers/CustomerForm.vue';
import CustomersView from '@/views/customers/CustomersView.vue';
import { customer, job } from './fixtures';
import { buttonNamed, deferred, dialogHost, mountView, ruleError, setUpViewTests, validationError, type Wrapper } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));

const mock = setUpViewTests(api);
const texts = (wrapper: Wrapper, selector: string) => wrapper.findAll(selector).map((found) => found.text());
// A list's head callback, which the list views pass along.
const head = expect.any(Function);

// The dialog that is showing its content; closed ones render nothing inside.
const openDialog = (wrapper: Wrapper) => {
  const found = wrapper.findAll('dialog').find((dialog) => dialog.text() !== '');
  if (!found) throw new Error('no open dialog');
  return found;
};

describe('CustomersView', () => {
  it('searches once, 200 ms after the last keystroke, and at once for the archived box', async () => {
    vi.useFakeTimers();
    mock.listCustomers.mockResolvedValue([customer()]);
    const { wrapper } = await mountView(CustomersView);
    expect(mock.listCustomers.mock.calls).toEqual([['', false, head]]);
    const search = wrapper.get('input[type=search]');
    for (const text of ['M', 'Mu', 'Mus', 'Must', 'Muste']) {
      await search.setValue(text);
      vi.advanceTimersByTime(50);
    }
    vi.advanceTimersByTime(149);
    expect(mock.listCustomers).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(mock.listCustomers.mock.calls).toEqual([['', false, head], ['Muste', false, head]]);
    await wrapper.get('input[type=checkbox]').setValue(true);
    expect(mock.listCustomers.mock.calls[2]).toEqual(['Muste', true, head]);
  });

  it('offers the add button only for an empty register, not for a search without hits', async () => {
    vi.useFakeTimers();
    mock.listCustomers.mockResolvedValue([]);
    const { wrapper } = await mountView(CustomersView);
    expect(wrapper.text()).toContain('Noch keine Kunden');
    expect(wrapper.findAll('button').map((b) => b.text())).toContain('Kunde hinzufügen');
    await wrapper.get('input[type=search]').setValue('zzz');
    vi.advanceTimersByTime(200);
    await flushPromises();
    expect(wrapper.text()).toContain('Keine Treffer');
    expect(wrapper.findAll('button').map((b) => b.text())).not.toContain('Kunde hinzufügen');
  });

  it('lists name with its badges and the place, and opens a customer from its row', async () => {
    mock.listCustomers.mockResolvedValue([
      customer({ id: 'c7', kind: 'business', company_name: 'Autohaus Nord', archived_at: '2026-03-02T00:00:00Z' }),
    ]);
    const { wrapper, router } = await mountView(CustomersView);
    const cells = wrapper.findAll('tbody td');
    expect(cells[0]!.findAll('span span, span .pill').map((part) => part.text())).toEqual([
      'Autohaus Nord',
      'Gewerbe',
      'Archiviert',
    ]);
    expect(cells[1]!.text()).toBe('80331 München');
    await wrapper.get('tbody tr').trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/kunden/c7');
  });
});

const formHost = (props: { customer?: Customer } = {}) => dialogHost(CustomerForm, props);

describe('CustomersView with a long list', () => {
  const many = (count: number) => Array.from({ length: count }, (_, i) => customer({ id: `k${i}`, last_name: `Kopf${i}` }));
  const firstName = (wrapper: Wrapper) => wrapper.get('tbody tr td:first-child').text();

  it('shows the head of a long list at once, and the list before it again when the load fails', async () => {
    mock.listCustomers.mockResolvedValueOnce([customer()]);
    const { wrapper } = await mountView(CustomersView);
    const answer = deferred<Customer[]>();
    mock.listCustomers.mockImplementationOnce((_search, _archived, take) => {
      take?.(many(50));
      return answer.promise;
    });
    await wrapper.get('input[type=checkbox]').setValue(true);
    expect(firstName(wrapper)).toBe('Anna Kopf0');
    answer.reject(ruleError('whatever_went_wrong'));
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Aktion nicht möglich (whatever_went_wrong).');
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['Anna Muster']);
  });

  it('keeps an answer that came in while a failed load showed its head', async () => {
    const answers = [deferred<Customer[]>(), deferred<Customer[]>()];
    mock.listCustomers
      .mockImplementationOnce((_search, _archived, take) => {
        take?.(many(50));
        return answers[0]!.promise;
      })
      .mockReturnValueOnce(answers[1]!.promise);
    const { wrapper } = await mountView(CustomersView);
    await wrapper.get('input[type=checkbox]').setValue(true);
    answers[1]!.resolve([customer({ last_name: 'Neu' })]);
    await flushPromises();
    answers[0]!.reject(ruleError('whatever_went_wrong'));
    await flushPromises();
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['Anna Neu']);
  });
});

describe('CustomerForm', () => {
  it('sends trimmed texts with empty ones as null, and the company name whatever the kind', async () => {
    const { wrapper, open, saved } = formHost();
    open.value = true;
    await flushPromises();
    await wrapper.get('input[value=business]').setValue(true);
    await wrapper.get('input[name=company_name]').setValue('  Autohaus Nord ');
    await wrapper.get('input[value=individual]').setValue(true);
    expect(wrapper.find('input[name=company_name]').exists()).toBe(false);
    await wrapper.get('input[name=last_name]').setValue(' Muster ');
    await wrapper.get('input[name=city]').setValue('   ');
    const created = customer({ id: 'c9' });
    mock.createCustomer.mockResolvedValue(created);
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.createCustomer).toHaveBeenCalledWith(expect.stringMatching(/^[0-9a-f-]{36}$/), {
      kind: 'individual',
      company_name: 'Autohaus Nord',
      first_name: null,
      last_name: 'Muster',
      street: null,
      postal_code: null,
      city: null,
      country_code: 'DE',
      email: null,
      phone: null,
      vat_id: null,
      notes: null,
    });
    expect(toasts.map((t) => t.text)).toEqual(['Kunde angelegt']);
    expect(saved).toHaveBeenCalledWith(created);
  });

  it('shows field errors, retries with the same operation id, and draws a new one when reopened', async () => {
    const { wrapper, open } = formHost();
    open.value = true;
    await flushPromises();
    mock.createCustomer.mockRejectedValueOnce(validationError([{ field: 'last_name', code: 'required' }]));
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Bitte die markierten Felder prüfen.');
    expect(wrapper.findAll('[role=alert] li').map((li) => li.text())).toEqual(['Nachname: Pflichtfeld']);
    expect(wrapper.get('input[name=last_name]').classes()).toContain('input-error');
    mock.createCustomer.mockResolvedValue(customer());
    await wrapper.get('input[name=last_name]').setValue('Muster');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    open.value = false;
    await flushPromises();
    open.value = true;
    await flushPromises();
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    const [first, retry, reopened] = mock.createCustomer.mock.calls.map(([opId]) => opId);
    expect(retry).toBe(first);
    expect(reopened).not.toBe(first);
    expect(wrapper.find('[role=alert]').exists()).toBe(false);
  });

  it('edits the given customer at its version and keeps the dialog open on a conflict', async () => {
    const { wrapper, open, saved } = formHost({ customer: customer({ id: 'c3', version: 4, email: 'a@b.de' }) });
    open.value = true;
    await flushPromises();
    expect((wrapper.get('input[name=email]').element as HTMLInputElement).value).toBe('a@b.de');
    mock.updateCustomer.mockRejectedValue(new (await import('@/api/command_error')).CommandError({
      kind: 'conflict',
      code: 'conflict',
      message: 'stale',
    }));
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.updateCustomer.mock.calls[0]!.slice(1, 3)).toEqual(['c3', 4]);
    expect(wrapper.text()).toContain('Der Datensatz wurde inzwischen geändert. Bitte neu laden und erneut bearbeiten.');
    expect(saved).not.toHaveBeenCalled();
  });
});

describe('CustomerDetailView', () => {
  const detail = (overrides: Partial<Customer> = {}) => ({
    customer: customer(overrides),
    vehicles: [],
    jobs: [
      { ...job({ id: 'j1', vehicle_id: 'v1', status: 'in_bearbeitung', damage_description: 'Hagel' }) },
      { ...job({ id: 'j2', job_number: 'A-2026-0002' }) },
    ],
  });

  it.each([
    ['DE', '80331 München'],
    ['AT', '80331 München AT'],
  ])('writes the address of a customer in %s as "%s"', async (country, line) => {
    mock.getCustomer.mockResolvedValue(detail({ country_code: country }));
    const { wrapper } = await mountView(CustomerDetailView, { props: { id: 'c1' } });
    expect(wrapper.get('dd').findAll('span').map((s) => s.text())).toEqual(['Hauptstraße 1', line]);
  });

  it('opens a job with a vehicle on the vehicle page and one without in the case view', async () => {
    mock.getCustomer.mockResolvedValue(detail());
    const { wrapper, router } = await mountView(CustomerDetailView, { props: { id: 'c1' } });
    const rows = wrapper.findAll('tbody tr');
    expect(rows[0]!.text()).toContain('In Bearbeitung');
    await rows[0]!.trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/fahrzeuge/v1?auftrag=j1&tab=info');
    await rows[1]!.trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/auftraege/j2');
  });

  it('shows the rule text when archiving a customer with open jobs, and closes the confirmation', async () => {
    mock.getCustomer.mockResolvedValue(detail());
    mock.setCustomerArchived.mockRejectedValue(ruleError('customer_has_open_jobs'));
    const { wrapper } = await mountView(CustomerDetailView, { props: { id: 'c1' } });
    await buttonNamed(wrapper, 'Archivieren').trigger('click');
    await flushPromises();
    const dialog = openDialog(wrapper);
    expect(dialog.text()).toContain('Kunde archivieren?');
    await buttonNamed(dialog, 'Archivieren').trigger('click');
    await flushPromises();
    expect(mock.setCustomerArchived).toHaveBeenCalledWith(expect.any(String), 'c1', 1, true);
    expect(wrapper.get('[role=alert]').text()).toBe('Der Kunde hat noch offene Aufträge.');
    expect(wrapper.findAll('dialog').map((d) => d.text())).toEqual(['', '', '']);
  });

  it('archives, reloads, and then offers only restoring', async () => {
    mock.getCustomer.mockResolvedValueOnce(detail()).mockResolvedValue(detail({ archived_at: '2026-03-05T10:00:00Z' }));
    mock.setCustomerArchived.mockResolvedValue(customer());
    const { wrapper } = await mountView(CustomerDetailView, { props: { id: 'c1' } });
    expect(wrapper.findAll('button').map((b) => b.text())).toEqual(
      expect.arrayContaining(['Bearbeiten', 'Auftrag']),
    );
    await buttonNamed(wrapper, 'Archivieren').trigger('click');
    await flushPromises();
    await buttonNamed(openDialog(wrapper), 'Archivieren').trigger('click');
    await flushPromises();
    expect(toasts.map((t) => t.text)).toEqual(['Kunde archiviert']);
    expect(mock.getCustomer).toHaveBeenCalledTimes(2);
    const buttons = wrapper.findAll('button').map((b) => b.text());
    expect(buttons).toContain('Wiederherstellen');
    expect(buttons).not.toContain('Bearbeiten');
    expect(buttons).not.toContain('Auftrag');
    expect(wrapper.findAll('a').map((a) => a.text())).not.toContain('Fahrzeug');
  });
});
