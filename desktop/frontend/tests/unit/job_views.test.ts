import { flushPromises } from '@vue/test-utils';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Component } from 'vue';
import { api } from '@/api/api';
import type { JobListItem } from '@/api/types';
import { toasts } from '@/shell/toasts';
import CalendarView from '@/views/jobs/CalendarView.vue';
import JobForm from '@/views/jobs/JobForm.vue';
import JobsView from '@/views/jobs/JobsView.vue';
import PlanDialog from '@/views/jobs/PlanDialog.vue';
import { SCREENFUL } from '@/views/load_into';
import { customer, employee, job, vehicle } from './fixtures';
import { deferred, dialogHost, mountView, ruleError, setUpViewTests, type Wrapper } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));

const mock = setUpViewTests(api);
// A list's head callback, which the list views pass along.
const head = expect.any(Function);

const texts = (wrapper: Wrapper, selector: string) => wrapper.findAll(selector).map((found) => found.text());
const selectValue = (wrapper: Wrapper, selector: string) => (wrapper.get(selector).element as HTMLSelectElement).value;
const inputValue = (wrapper: Wrapper, selector: string) => (wrapper.get(selector).element as HTMLInputElement).value;

const ben = employee();

// A dialog opened once mounted, as the pages open theirs.
function openDialog(component: Component, props: Record<string, unknown> = {}) {
  const host = dialogHost(component, props);
  host.open.value = true;
  return host;
}

describe('JobsView', () => {
  const jobs = [
    job({ id: 'a', job_number: 'A-5', status: 'abgerechnet', assigned_employee_id: 'e1', employee_name: 'Ben Kraft' }),
    job({ id: 'b', job_number: 'A-4', status: 'bezahlt' }),
    job({ id: 'c', job_number: 'A-3', status: 'storniert' }),
    job({ id: 'd', job_number: 'A-2', status: 'anfrage' }),
  ];

  it('shows open jobs, billed ones included, and asks for a status only when one is chosen', async () => {
    mock.listJobs.mockResolvedValue(jobs);
    const { wrapper } = await mountView(JobsView);
    expect(mock.listJobs.mock.calls).toEqual([[null, head]]);
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-5', 'A-2']);
    await wrapper.get('select[aria-label="Status filtern"]').setValue('alle');
    await flushPromises();
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-5', 'A-4', 'A-3', 'A-2']);
    mock.listJobs.mockResolvedValue([jobs[1]!]);
    await wrapper.get('select[aria-label="Status filtern"]').setValue('bezahlt');
    await flushPromises();
    expect(mock.listJobs.mock.calls).toEqual([[null, head], [null, head], ['bezahlt', head]]);
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-4']);
  });

  it('filters by technician on the loaded list without asking again', async () => {
    mock.listEmployees.mockResolvedValue([ben]);
    mock.listJobs.mockResolvedValue(jobs);
    const { wrapper } = await mountView(JobsView);
    const filter = wrapper.get('select[aria-label="Techniker filtern"]');
    await filter.setValue('none');
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-2']);
    await filter.setValue('e1');
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-5']);
    expect(mock.listJobs).toHaveBeenCalledTimes(1);
    expect(selectValue(wrapper, 'select[aria-label="Status filtern"]')).toBe('offen');
  });

  it('shows a chosen status from the loaded answer at once, then the answer for it', async () => {
    mock.listJobs.mockResolvedValueOnce(jobs);
    const { wrapper } = await mountView(JobsView);
    let answer!: (value: JobListItem[]) => void;
    mock.listJobs.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    await wrapper.get('select[aria-label="Status filtern"]').setValue('anfrage');
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-2']);
    answer([job({ id: 'e', job_number: 'A-6', status: 'anfrage' }), jobs[3]!]);
    await flushPromises();
    expect(mock.listJobs.mock.calls).toEqual([[null, head], ['anfrage', head]]);
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-6', 'A-2']);
  });

  it('keeps the previous list and shows the failure when a reload fails', async () => {
    mock.listJobs.mockResolvedValueOnce(jobs).mockRejectedValueOnce(ruleError('whatever_went_wrong'));
    const { wrapper } = await mountView(JobsView);
    await wrapper.get('select[aria-label="Status filtern"]').setValue('anfrage');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Aktion nicht möglich (whatever_went_wrong).');
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-5', 'A-2']);
  });
});

describe('JobsView with a long list', () => {
  // Jobs numbered from `prefix`, as many as asked, of one status.
  const many = (prefix: string, count: number, status: JobListItem['status'] = 'anfrage') =>
    Array.from({ length: count }, (_, i) => job({ id: `${prefix}${i}`, job_number: `${prefix}-${i}`, status }));
  const firstNumber = (wrapper: Wrapper) => wrapper.get('tbody tr td:first-child').text();
  // listJobs answering `head` at once and its answer when the test says.
  function headFirst(head: JobListItem[]) {
    const answer = deferred<JobListItem[]>();
    mock.listJobs.mockImplementationOnce((_status, take) => {
      take?.(head);
      return answer.promise;
    });
    return answer;
  }

  it('shows the head of the answer at once, then the whole answer in its place', async () => {
    const answer = headFirst(many('H', 40));
    const { wrapper } = await mountView(JobsView);
    expect(firstNumber(wrapper)).toBe('H-0');
    answer.resolve(many('A', 50));
    await flushPromises();
    expect(firstNumber(wrapper)).toBe('A-0');
  });

  it('asks once when "Alle" is chosen while the answer for "Offene" is on its way', async () => {
    const answer = headFirst([...many('H', 40), ...many('C', 5, 'bezahlt')]);
    const { wrapper } = await mountView(JobsView);
    await wrapper.get('select[aria-label="Status filtern"]').setValue('alle');
    expect(firstNumber(wrapper)).toBe('H-0');
    answer.resolve([...many('A', 2), ...many('P', 2, 'bezahlt')]);
    await flushPromises();
    expect(mock.listJobs).toHaveBeenCalledTimes(1);
    expect(texts(wrapper, 'tbody tr td:first-child')).toContain('P-0');
    await wrapper.get('select[aria-label="Status filtern"]').setValue('offen');
    await flushPromises();
    expect(mock.listJobs).toHaveBeenCalledTimes(2);
  });

  it('shows no head that fills less than a screen once filtered', async () => {
    const answer = headFirst([...many('C', 30, 'bezahlt'), ...many('H', SCREENFUL - 1)]);
    const { wrapper } = await mountView(JobsView);
    expect(wrapper.find('table').exists()).toBe(false);
    expect(wrapper.text()).not.toContain('Keine Aufträge');
    answer.resolve(many('A', 3));
    await flushPromises();
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-0', 'A-1', 'A-2']);
  });

  it('never shows the empty list of a head filtered to nothing', async () => {
    mock.listEmployees.mockResolvedValue([ben]);
    const answer = headFirst(many('H', 40));
    const { wrapper } = await mountView(JobsView);
    await wrapper.get('select[aria-label="Techniker filtern"]').setValue('e1');
    expect(wrapper.find('table').exists()).toBe(false);
    expect(wrapper.text()).not.toContain('Keine Aufträge');
    answer.resolve(many('A', 40));
    await flushPromises();
    expect(wrapper.text()).toContain('Keine Aufträge');
  });

  it('neither falls back on a head nor shows another status from it', async () => {
    const failed = headFirst(many('H', 40));
    const { wrapper } = await mountView(JobsView);
    failed.reject(ruleError('whatever_went_wrong'));
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Aktion nicht möglich (whatever_went_wrong).');
    expect(wrapper.find('table').exists()).toBe(false);
    const answer = deferred<JobListItem[]>();
    mock.listJobs.mockReturnValueOnce(answer.promise);
    await wrapper.get('select[aria-label="Status filtern"]').setValue('anfrage');
    expect(wrapper.find('table').exists()).toBe(false);
    answer.resolve(many('A', 2));
    await flushPromises();
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-0', 'A-1']);
  });

  it('falls back on the list before a head, whichever load the head came from', async () => {
    mock.listJobs.mockRejectedValueOnce(ruleError('whatever_went_wrong'));
    const { wrapper } = await mountView(JobsView);
    headFirst(many('H', 40));
    await wrapper.get('select[aria-label="Status filtern"]').setValue('anfrage');
    await flushPromises();
    expect(firstNumber(wrapper)).toBe('H-0');
    mock.listJobs.mockRejectedValueOnce(ruleError('whatever_went_wrong'));
    await wrapper.get('select[aria-label="Status filtern"]').setValue('bezahlt');
    await flushPromises();
    expect(wrapper.find('table').exists()).toBe(false);
  });

  it('drops the head of an answer for a status left already', async () => {
    let late!: (jobs: JobListItem[]) => void;
    mock.listJobs.mockImplementationOnce((_status, take) => {
      late = take!;
      return new Promise(() => {});
    });
    const { wrapper } = await mountView(JobsView);
    mock.listJobs.mockReturnValueOnce(new Promise(() => {}));
    await wrapper.get('select[aria-label="Status filtern"]').setValue('bezahlt');
    late(many('H', 40));
    await flushPromises();
    expect(wrapper.find('table').exists()).toBe(false);
  });

  it('keeps the jobs of a whole answer for every status shown over a head', async () => {
    mock.listJobs.mockResolvedValueOnce(many('A', 2));
    const { wrapper } = await mountView(JobsView);
    const answer = headFirst(many('H', 40));
    await wrapper.get('select[aria-label="Status filtern"]').setValue('anfrage');
    await flushPromises();
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['A-0', 'A-1']);
    answer.resolve(many('B', 1));
    await flushPromises();
    expect(texts(wrapper, 'tbody tr td:first-child')).toEqual(['B-0']);
  });
});

describe('JobForm', () => {
  beforeEach(() => {
    mock.listCustomers.mockResolvedValue([customer({ id: 'c1' }), customer({ id: 'c2', last_name: 'Zweite' })]);
    mock.listVehicles.mockImplementation(async (customerId) =>
      customerId === 'c1' ? [{ ...vehicle({ id: 'v1' }) }] : [{ ...vehicle({ id: 'v2', registration_number: 'B-X 2' }) }],
    );
  });

  it('offers the head of the customers until the whole list is in, and none once the rest has failed', async () => {
    const rest = deferred<ReturnType<typeof customer>[]>();
    mock.listCustomers.mockImplementationOnce((_search, _archived, take) => {
      take?.([customer({ id: 'c1' })]);
      return rest.promise;
    });
    const { wrapper } = openDialog(JobForm);
    await flushPromises();
    expect(texts(wrapper, 'select[name=customer_id] option')).toHaveLength(2);
    await wrapper.get('select[name=customer_id]').setValue('c1');
    rest.resolve([customer({ id: 'c1' }), customer({ id: 'c2', last_name: 'Zweite' })]);
    await flushPromises();
    expect(texts(wrapper, 'select[name=customer_id] option')).toHaveLength(3);
    expect((wrapper.get('select[name=customer_id]').element as HTMLSelectElement).value).toBe('c1');

    const failing = deferred<ReturnType<typeof customer>[]>();
    mock.listCustomers.mockImplementationOnce((_search, _archived, take) => {
      take?.([customer({ id: 'c1' })]);
      return failing.promise;
    });
    const second = openDialog(JobForm);
    await flushPromises();
    await second.wrapper.get('select[name=customer_id]').setValue('c1');
    const reported = vi.fn();
    second.wrapper.vm.$.appContext.config.errorHandler = reported;
    failing.reject(new Error('cut short'));
    await flushPromises();
    expect(texts(second.wrapper, 'select[name=customer_id] option')).toHaveLength(1);
    expect((second.wrapper.get('select[name=customer_id]').element as HTMLSelectElement).selectedIndex).toBe(0);
    expect(reported).toHaveBeenCalled();
  });

  it('sends nothing without a customer and marks the customer field', async () => {
    const { wrapper } = openDialog(JobForm);
    await flushPromises();
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.createJob).not.toHaveBeenCalled();
    expect(wrapper.get('.field-error').text()).toBe('Pflichtfeld');
    expect(texts(wrapper, '[role=alert] li')).toEqual(['Kunde: Pflichtfeld']);
  });

  it('offers the chosen customer’s vehicles and drops the vehicle when the customer changes', async () => {
    const { wrapper } = openDialog(JobForm, { customerId: 'c1' });
    await flushPromises();
    expect(mock.listVehicles.mock.calls).toEqual([['c1', '']]);
    expect(texts(wrapper, 'select[name=vehicle_id] option')).toEqual(['– ohne Fahrzeug –', 'M-AB 1234 · VW · Golf']);
    await wrapper.get('select[name=vehicle_id]').setValue('v1');
    await wrapper.get('select[name=customer_id]').setValue('c2');
    await flushPromises();
    expect((wrapper.get('select[name=vehicle_id]').element as HTMLSelectElement).selectedIndex).toBe(0);
    expect(texts(wrapper, 'select[name=vehicle_id] option')).toEqual(['– ohne Fahrzeug –', 'B-X 2 · VW · Golf']);
  });

  it('creates a job without vehicle from the typed texts and reports the new job', async () => {
    const created = { ...job({ id: 'j9', job_number: 'A-2026-0009' }) };
    mock.createJob.mockResolvedValue(created);
    const { wrapper, saved } = openDialog(JobForm, { customerId: 'c1' });
    await flushPromises();
    await wrapper.get('textarea[name=damage_description]').setValue('  Hagel auf dem Dach ');
    await wrapper.get('input[name=scheduled_start]').setValue('2026-04-03T09:30');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    const [opId, data] = mock.createJob.mock.calls[0]!;
    expect(opId).toMatch(/^[0-9a-f-]{36}$/);
    expect(data).toMatchObject({
      customer_id: 'c1',
      vehicle_id: null,
      damage_description: 'Hagel auf dem Dach',
      internal_notes: null,
      scheduled_start: new Date(2026, 3, 3, 9, 30).toISOString(),
      assigned_employee_id: null,
      repair_start: null,
    });
    expect(toasts.map((t) => t.text)).toEqual(['Auftrag A-2026-0009 angelegt']);
    expect(saved).toHaveBeenCalledWith(created);
  });
});

describe('PlanDialog', () => {
  const planned = job({
    id: 'p1',
    job_number: 'A-7',
    version: 5,
    scheduled_start: new Date(2026, 3, 8, 14, 15).toISOString(),
    repair_start: '2026-04-09',
    repair_end: '2026-04-10',
    repair_location: 'Werkstatt',
    damage_type: 'Hagelschaden',
    deductible: 15000,
    vehicle_id: 'v1',
    vehicle_label: 'VW Golf',
  });
  const billed = job({ id: 'p2', job_number: 'A-6', status: 'abgerechnet' });
  const fresh = job({ id: 'p3', job_number: 'A-8' });

  it('asks for the jobs after the technician picker has asked for the employees', async () => {
    mock.listJobs.mockResolvedValue([planned]);
    openDialog(PlanDialog, { day: '2026-04-03' });
    await flushPromises();
    // One list at a time in the back end: the six employees must not wait for thousands of jobs.
    expect(mock.listEmployees.mock.invocationCallOrder[0]).toBeLessThan(mock.listJobs.mock.invocationCallOrder[0]!);
  });

  it('proposes nine o’clock of the day, and a chosen job brings its own appointment', async () => {
    mock.listJobs.mockResolvedValue([planned, billed, fresh]);
    const { wrapper } = openDialog(PlanDialog, { day: '2026-04-03' });
    await flushPromises();
    expect(texts(wrapper, 'select[name=job] option')).toEqual([
      'Auftrag wählen …',
      'A-7 · Anna Muster · VW Golf',
      'A-8 · Anna Muster',
    ]);
    expect(inputValue(wrapper, 'input[name=scheduled_start]')).toBe('2026-04-03T09:00');
    await wrapper.get('select[name=job]').setValue('p1');
    expect(inputValue(wrapper, 'input[name=scheduled_start]')).toBe('2026-04-08T14:15');
    expect(inputValue(wrapper, 'input[name=repair_start]')).toBe('2026-04-09');
    expect(inputValue(wrapper, 'input[name=repair_end]')).toBe('2026-04-10');
    expect(wrapper.get('input[name=repair_end]').attributes('min')).toBe('2026-04-09');
    await wrapper.get('select[name=job]').setValue('p3');
    expect(inputValue(wrapper, 'input[name=scheduled_start]')).toBe('2026-04-03T09:00');
    expect(inputValue(wrapper, 'input[name=repair_location]')).toBe('');
  });

  it('sends the whole record: the planned fields as typed, every other one as listed', async () => {
    mock.listJobs.mockResolvedValue([planned]);
    mock.updateJobDetails.mockResolvedValue({ ...planned });
    const { wrapper, saved } = openDialog(PlanDialog, { jobId: 'p1' });
    await flushPromises();
    expect(wrapper.get('select[name=job]').attributes('disabled')).toBeDefined();
    await wrapper.get('input[name=scheduled_start]').setValue('');
    await wrapper.get('input[name=repair_location]').setValue('  beim Kunden ');
    await wrapper.get('input[name=repair_end]').setValue('');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(mock.updateJobDetails).toHaveBeenCalledWith(expect.any(String), 'p1', 5, {
      customer_id: 'c1',
      vehicle_id: 'v1',
      damage_description: null,
      internal_notes: null,
      scheduled_start: null,
      assigned_actor_id: null,
      assigned_employee_id: null,
      damage_type: 'Hagelschaden',
      insurance_company: null,
      insurance_policy_number: null,
      claim_number: null,
      deductible: 15000,
      custom_reference: null,
      repair_start: '2026-04-09',
      repair_end: null,
      repair_location: 'beim Kunden',
    });
    expect(toasts.map((t) => t.text)).toEqual(['Termin für A-7 gespeichert']);
    expect(saved).toHaveBeenCalled();
  });

  it('offers a billed job only when opened for it, whose save the back end then refuses', async () => {
    mock.listJobs.mockResolvedValue([billed, fresh]);
    mock.updateJobDetails.mockRejectedValue(ruleError('job_frozen'));
    const { wrapper, saved } = openDialog(PlanDialog, { jobId: 'p2' });
    await flushPromises();
    expect(selectValue(wrapper, 'select[name=job]')).toBe('p2');
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(wrapper.get('[role=alert]').text()).toBe('Abgerechnete oder stornierte Aufträge können nicht mehr bearbeitet werden.');
    // Every save attempt of the plan dialog is an operation of its own.
    const [first, second] = mock.updateJobDetails.mock.calls.map(([opId]) => opId);
    expect(second).not.toBe(first);
    expect(saved).not.toHaveBeenCalled();
  });

  it('opened for a day, offers the newest jobs at once and keeps a job chosen from them', async () => {
    const answer = deferred<JobListItem[]>();
    mock.listJobs.mockImplementationOnce((_status, take) => {
      take?.([planned, billed]);
      return answer.promise;
    });
    const { wrapper } = openDialog(PlanDialog, { day: '2026-04-03' });
    await flushPromises();
    expect(texts(wrapper, 'select[name=job] option')).toEqual(['Auftrag wählen …', 'A-7 · Anna Muster · VW Golf']);
    await wrapper.get('select[name=job]').setValue('p1');
    await wrapper.get('input[name=repair_location]').setValue('Halle 3');
    answer.resolve([planned, billed, fresh]);
    await flushPromises();
    expect(texts(wrapper, 'select[name=job] option')).toHaveLength(3);
    expect(selectValue(wrapper, 'select[name=job]')).toBe('p1');
    expect(inputValue(wrapper, 'input[name=repair_location]')).toBe('Halle 3');
  });

  it('opened for a job, waits for the list that holds it; a failed list leaves no head to choose from', async () => {
    const answer = deferred<JobListItem[]>();
    mock.listJobs.mockImplementationOnce((_status, take) => {
      take?.([fresh]);
      return answer.promise;
    });
    const { wrapper } = openDialog(PlanDialog, { jobId: 'p1' });
    await flushPromises();
    expect(texts(wrapper, 'select[name=job] option')).toEqual(['Auftrag wählen …']);
    answer.resolve([fresh, planned]);
    await flushPromises();
    expect(selectValue(wrapper, 'select[name=job]')).toBe('p1');

    const failed = deferred<JobListItem[]>();
    mock.listJobs.mockImplementationOnce((_status, take) => {
      take?.([fresh]);
      return failed.promise;
    });
    const day = openDialog(PlanDialog, { day: '2026-04-03' });
    await flushPromises();
    await day.wrapper.get('select[name=job]').setValue('p3');
    failed.reject(new Error('cut short'));
    await flushPromises();
    expect(texts(day.wrapper, 'select[name=job] option')).toEqual(['Auftrag wählen …']);
    expect(selectValue(day.wrapper, 'select[name=job]')).toBe('');
    expect(day.wrapper.find('[role=alert]').exists()).toBe(true);
  });

  it('drops the answer of an earlier opening', async () => {
    const first = deferred<JobListItem[]>();
    mock.listJobs.mockImplementationOnce(() => first.promise).mockResolvedValue([fresh, planned]);
    const host = openDialog(PlanDialog, { jobId: 'p1' });
    await flushPromises();
    host.open.value = false;
    await flushPromises();
    host.open.value = true;
    await flushPromises();
    expect(selectValue(host.wrapper, 'select[name=job]')).toBe('p1');
    first.resolve([fresh]);
    await flushPromises();
    expect(texts(host.wrapper, 'select[name=job] option')).toHaveLength(3);
    expect(selectValue(host.wrapper, 'select[name=job]')).toBe('p1');
  });

  it('asks for a job when none is chosen and sends nothing', async () => {
    mock.listJobs.mockResolvedValue([fresh]);
    const { wrapper } = openDialog(PlanDialog, { day: '2026-04-03' });
    await flushPromises();
    expect(wrapper.findAll('button').find((b) => b.text() === 'Speichern')!.attributes('disabled')).toBeDefined();
    await wrapper.get('form').trigger('submit');
    expect(wrapper.get('[role=alert]').text()).toBe('Bitte einen Auftrag auswählen.');
    expect(mock.updateJobDetails).not.toHaveBeenCalled();
  });
});

describe('CalendarView', () => {
  const atLocal = (day: number, hours: number, minutes = 0) => new Date(2026, 3, day, hours, minutes).toISOString();
  const busyDay: JobListItem[] = [
    job({ id: 'r1', job_number: 'A-1', repair_start: '2026-04-13', repair_end: '2026-04-16', repair_location: 'Halle 2' }),
    job({ id: 'a2', job_number: 'A-2', scheduled_start: atLocal(14, 16, 30) }),
    job({ id: 'a3', job_number: 'A-3', scheduled_start: atLocal(14, 8, 0), employee_name: 'Ben Kraft', assigned_employee_id: 'e1' }),
    job({ id: 'r4', job_number: 'A-4', repair_start: '2026-04-14', repair_end: null }),
    job({ id: 'a5', job_number: 'A-5', scheduled_start: atLocal(14, 11, 45), vehicle_id: 'v5' }),
  ];

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 3, 14, 10, 0));
  });

  it('asks for the 42 days of the grid and again for each month paged to', async () => {
    mock.calendarJobs.mockResolvedValue([]);
    const { wrapper } = await mountView(CalendarView);
    expect(mock.calendarJobs.mock.calls).toEqual([['2026-03-30', '2026-05-10']]);
    expect(wrapper.get('[data-test=month-title]').text()).toBe('April 2026');
    expect(wrapper.findAll('button.day')).toHaveLength(42);
    await wrapper.get('button[aria-label="Nächster Monat"]').trigger('click');
    await flushPromises();
    expect(mock.calendarJobs.mock.calls[1]).toEqual(['2026-04-27', '2026-06-07']);
    expect(wrapper.get('[data-test=month-title]').text()).toBe('Mai 2026');
    await wrapper.findAll('button').find((b) => b.text() === 'Heute')!.trigger('click');
    await flushPromises();
    expect(mock.calendarJobs.mock.calls[2]).toEqual(['2026-03-30', '2026-05-10']);
  });

  it('shows three chips and the count of the rest in a busy day, and every entry in the side panel', async () => {
    mock.calendarJobs.mockResolvedValue(busyDay);
    const { wrapper } = await mountView(CalendarView);
    const day = wrapper.get('button[data-day="2026-04-14"]');
    expect(texts(day, '.chip')).toEqual(['08:00 A-3', '11:45 A-5', '16:30 A-2']);
    expect(day.text()).toContain('+2 weitere');
    expect(day.get('.chip').attributes('title')).toBe('Termin 08:00: A-3 · Anna Muster');
    expect(day.get('.day-today').text()).toBe('14');
    const panel = wrapper.get('[data-test=day-panel]');
    expect(panel.get('h2').text()).toBe('Dienstag, 14. April 2026');
    expect(texts(panel, 'article p:first-child')).toEqual([
      'Termin 08:00 Uhr',
      'Termin 11:45 Uhr',
      'Termin 16:30 Uhr',
      'Reparatur 13.4.2026 – 16.4.2026',
      'Reparatur',
    ]);
    expect(panel.text()).toContain('Techniker: Ben Kraft');
    expect(panel.text()).toContain('Halle 2');
  });

  it('filters by technician and selects days without asking again', async () => {
    mock.listEmployees.mockResolvedValue([ben]);
    mock.calendarJobs.mockResolvedValue(busyDay);
    const { wrapper } = await mountView(CalendarView);
    await wrapper.get('select[aria-label="Techniker filtern"]').setValue('e1');
    expect(texts(wrapper.get('button[data-day="2026-04-14"]'), '.chip')).toEqual(['08:00 A-3']);
    await wrapper.get('button[data-day="2026-04-20"]').trigger('click');
    expect(wrapper.get('[data-test=day-panel]').text()).toContain('Keine Termine.');
    expect(mock.calendarJobs).toHaveBeenCalledTimes(1);
  });

  it('opens an entry through the job target route', async () => {
    mock.calendarJobs.mockResolvedValue(busyDay);
    const { wrapper, router } = await mountView(CalendarView);
    const cards = wrapper.findAll('[data-test=day-panel] article');
    await cards[1]!.findAll('button').find((b) => b.text() === 'Öffnen')!.trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/fahrzeuge/v5?auftrag=a5&tab=info');
    await cards[0]!.findAll('button').find((b) => b.text() === 'Öffnen')!.trigger('click');
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe('/auftraege/a3');
  });

  it('plans on a double-clicked day and reloads after saving', async () => {
    mock.calendarJobs.mockResolvedValue([]);
    mock.listJobs.mockResolvedValue([job({ id: 'n1', job_number: 'A-9' })]);
    mock.updateJobDetails.mockResolvedValue({ ...job() });
    const { wrapper } = await mountView(CalendarView);
    const day = wrapper.get('button[data-day="2026-04-22"]');
    await day.trigger('click');
    await day.trigger('dblclick');
    await flushPromises();
    const dialog = wrapper.findAll('dialog').find((d) => d.text() !== '')!;
    expect(dialog.text()).toContain('Termin planen');
    expect(inputValue(dialog, 'input[name=scheduled_start]')).toBe('2026-04-22T09:00');
    await dialog.get('select[name=job]').setValue('n1');
    await dialog.get('form').trigger('submit');
    await flushPromises();
    expect(mock.updateJobDetails.mock.calls[0]![3].scheduled_start).toBe(new Date(2026, 3, 22, 9, 0).toISOString());
    expect(mock.calendarJobs).toHaveBeenCalledTimes(2);
    expect(wrapper.findAll('dialog').every((d) => d.text() === '')).toBe(true);
  });
});
