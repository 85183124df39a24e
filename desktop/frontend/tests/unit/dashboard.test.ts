import { mount } from '@vue/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { api } from '@/api/api';
import type { AppStatus, DashboardCounts, StatisticsReport } from '@/api/types';
import { setLocale } from '@/i18n';
import { toasts } from '@/shell/toasts';
import {
  categoryColor,
  categoryLabel,
  formatCompactEuro,
  labelledMonth,
  monthLabel,
  niceTicks,
  positiveSum,
  shares,
  sixMonthsBack,
} from '@/views/dashboard/charts';
import ColumnChart from '@/views/dashboard/ColumnChart.vue';
import SplitBar from '@/views/dashboard/SplitBar.vue';
import StackedBars from '@/views/dashboard/StackedBars.vue';
import DashboardView from '@/views/DashboardView.vue';
import { invoicingConfig } from './invoice_fixtures';
import { buttonNamed, deferred, mountView, ruleError, setUpViewTests, validationError } from './view_support';

vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
const mock = setUpViewTests(api);
afterEach(() => localStorage.clear());

describe('chart arithmetic', () => {
  it.each([
    [1_234_500, [0, 500_000, 1_000_000, 1_500_000]],
    [400_000, [0, 100_000, 200_000, 300_000, 400_000]],
    [999, [0, 250, 500, 750, 1000]],
    [100, [0, 25, 50, 75, 100]],
    [0, [0]],
    [-300, [0]],
  ])('niceTicks(%d) is %j', (maximum, ticks) => {
    expect(niceTicks(maximum)).toEqual(ticks);
  });

  // Midday and just after midnight: a UTC date would be a day off in any zone east of Greenwich.
  it.each([
    [new Date(2026, 7, 31, 12), '2026-03-03'],
    [new Date(2028, 7, 31, 12), '2028-03-02'],
    [new Date(2026, 11, 31, 0, 5), '2026-07-01'],
    [new Date(2026, 0, 15, 0, 5), '2025-07-15'],
  ])('six months back from %s is %s', (today, start) => {
    expect(sixMonthsBack(today)).toBe(start);
  });

  it.each([
    ['de', '2026-03', 'März 2026'],
    ['en', '2026-03', 'Mar 2026'],
    ['it', '2026-11', 'nov 2026'],
    ['de', '', 'Jan. 2000'],
    ['de', '2026', 'Jan. 2026'],
  ] as const)('monthLabel in %s of %j is %s', (language, month, label) => {
    setLocale(language);
    expect(monthLabel(month)).toBe(label);
  });

  it.each([
    [12, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]],
    [13, [0, 2, 4, 6, 8, 10, 12]],
    [30, [0, 3, 6, 9, 12, 15, 18, 21, 24, 27]],
  ])('of %d months those at %j are labelled', (months, labelled) => {
    const indexes = Array.from({ length: months }, (_, index) => index).filter((index) => labelledMonth(index, months));
    expect(indexes).toEqual(labelled);
  });

  it('writes the axis in the German compact currency form in every language', () => {
    setLocale('en');
    expect([0, 50_000, 150_000_000].map(formatCompactEuro)).toEqual(['0\u00a0€', '500\u00a0€', '1,5\u00a0Mio.\u00a0€']);
  });

  it.each([
    [[300, 0], ['100 %', '0 %']],
    [[1, 2], ['33 %', '67 %']],
    [[-100, 100], ['0 %', '100 %']],
    [[0, 0, 0], ['0 %', '0 %', '0 %']],
  ])('the shares of %j are %j', (values, percents) => {
    expect(shares(values).map((share) => share.percent)).toEqual(percents);
  });

  it.each([
    [[100, -50, 0, 25], 125],
    [[-1, -2], 0],
    [[], 0],
  ])('a stacked row %j sums to %d', (values, total) => {
    expect(positiveSum(values)).toBe(total);
  });

  it('translates the two catch-all groups, greys them whatever their index, and leaves every other label', () => {
    setLocale('en');
    expect(['Sonstige', 'Ohne Angabe', 'Hagel'].map(categoryLabel)).toEqual(['Other', 'Not specified', 'Hagel']);
    expect([
      categoryColor('Hagel', 0),
      categoryColor('Sonstige', 0),
      categoryColor('Ohne Angabe', 2),
      categoryColor('Parken', 4),
      categoryColor('Parken', 5),
    ]).toEqual(['#2a78d6', '#94a3b8', '#94a3b8', '#e87ba4', '#94a3b8']);
  });
});

// The platform's currency form puts a no-break space before the sign.
const withNbsp = (text: string) => text.replaceAll(' ', '\u00a0');

describe('the charts', () => {
  it('draws the column chart against its nice top, negative months as no column, and labels every third of 30 months', () => {
    const months = Array.from({ length: 30 }, (_, index) => ({
      month: `${2024 + Math.floor(index / 12)}-${String((index % 12) + 1).padStart(2, '0')}`,
      net: index === 1 ? 1_234_500 : index === 2 ? -500 : 0,
    }));
    const wrapper = mount(ColumnChart, { props: { months } });
    const heights = wrapper.findAll('[data-test=column]').map((column) => (column.element as HTMLElement).style.height);
    // 1,234,500 of a 1,500,000 top over 180 px.
    expect(heights.slice(0, 3)).toEqual(['0px', '148.14px', '0px']);
    expect(wrapper.findAll('[data-test=axis-label]').map((label) => label.text())).toEqual(
      ['0 €', '5000 €', '10.000 €', '15.000 €'].map(withNbsp),
    );
    const labels = wrapper.findAll('[data-test=month-label]').map((label) => label.text());
    expect(labels.filter((text) => text !== '')).toHaveLength(10);
    expect(labels.slice(0, 4)).toEqual(['Jan. 2024', '', '', 'Apr. 2024']);
  });

  it('gives a chart of only negative months the single tick 0', () => {
    const wrapper = mount(ColumnChart, { props: { months: [{ month: '2026-01', net: -200 }] } });
    expect(wrapper.findAll('[data-test=axis-label]').map((label) => label.text())).toEqual([withNbsp('0 €')]);
    expect((wrapper.get('[data-test=column]').element as HTMLElement).style.height).toBe('0px');
  });

  it('shows the month and its amount over a hovered column and dims the others', async () => {
    const wrapper = mount(ColumnChart, {
      props: { months: [{ month: '2026-01', net: 1000 }, { month: '2026-02', net: 500 }] },
    });
    const [first, second] = wrapper.findAll('[data-test=column]');
    await second!.trigger('mouseenter');
    expect(wrapper.get('[role=tooltip]').text()).toBe('Feb. 20265,00 €');
    expect((first!.element as HTMLElement).style.opacity).toBe('0.45');
    await second!.trigger('mouseleave');
    expect(wrapper.find('[role=tooltip]').exists()).toBe(false);
  });

  it('splits a bar only into the parts above 0 but lists every part in the legend', () => {
    const parts = [
      { label: 'Privat', value: 300, text: '3,00 €', color: '#2a78d6' },
      { label: 'Gewerbe', value: 0, text: '0,00 €', color: '#eb6834' },
    ];
    const wrapper = mount(SplitBar, { props: { parts } });
    expect(wrapper.findAll('[data-test=segment]').map((segment) => segment.attributes('title'))).toEqual([
      'Privat: 3,00 € (100 %)',
    ]);
    expect(wrapper.findAll('[data-test=legend]').map((line) => line.text())).toEqual([
      'Privat3,00 €100 %',
      'Gewerbe0,00 €0 %',
    ]);
    expect(wrapper.get('[role=img]').attributes('aria-label')).toBe('Privat 3,00 €, Gewerbe 0,00 €');
  });

  it('stacks a row from its positive values and tabulates it with "–" for nothing', async () => {
    const wrapper = mount(StackedBars, {
      props: {
        categories: ['Hagel', 'Sonstige'],
        rows: [
          { label: 'Sonstige', values: [10_000, -2_000] },
          { label: 'Anna Muster', values: [0, 5_000] },
        ],
      },
    });
    expect(wrapper.findAll('[data-test=stacked-row]').map((row) => row.text())).toEqual([
      'Sonstige100,00 €',
      'Anna Muster50,00 €',
    ]);
    expect(wrapper.findAll('[data-test=stacked-segment]')).toHaveLength(2);
    await wrapper.findAll('[data-test=stacked-segment]')[1]!.trigger('mouseenter');
    expect(wrapper.get('[role=tooltip]').text()).toBe('Sonstige: 50,00 €');
    await buttonNamed(wrapper, 'Tabelle').trigger('click');
    const table = wrapper.get('[data-test=stacked-table]');
    expect(table.findAll('tr').map((row) => row.findAll('th, td').map((cell) => cell.text()))).toEqual([
      ['Kunde', 'Hagel', 'Sonstige', 'Summe'],
      ['Sonstige', '100,00 €', '−20,00 €', '100,00 €'],
      ['Anna Muster', '–', '50,00 €', '50,00 €'],
    ]);
    expect(wrapper.findAll('button').map((button) => button.text())).toEqual(['Diagramm']);
  });
});

const counts = (overrides: Partial<DashboardCounts> = {}): DashboardCounts => ({
  customer_count: 0,
  vehicle_count: 0,
  job_count: 0,
  issued_count: 0,
  jobs_by_status: [],
  open_draft_count: 0,
  open_invoices: [],
  outstanding_total: 0,
  ...overrides,
});

const status = (organization_name: string) =>
  ({ state: 'ready', workspace: { organization_name } }) as unknown as AppStatus;

const emptyReport = (overrides: Partial<StatisticsReport> = {}): StatisticsReport => ({
  from: '2026-01-01',
  to: '2026-06-30',
  total_net: 0,
  by_customer: [],
  vehicles_by_customer: [],
  by_month: [{ month: '2026-01', net: 0 }],
  by_kind: { individual: 0, business: 0 },
  by_damage_type: [],
  damage_by_customer: { damage_types: [], rows: [] },
  payment: { paid: 0, unpaid: 0, unbilled: 0 },
  ...overrides,
});

function answerLoads(options: { counts?: DashboardCounts; configured?: boolean; report?: StatisticsReport } = {}) {
  mock.dashboard.mockResolvedValue(options.counts ?? counts());
  mock.getInvoicingConfig.mockResolvedValue(options.configured === false ? null : invoicingConfig());
  mock.appStatus.mockResolvedValue(status('Muster Dellentechnik'));
  mock.statistics.mockResolvedValue(options.report ?? emptyReport());
}

const reportButton = (wrapper: Awaited<ReturnType<typeof mountView>>['wrapper']) => buttonNamed(wrapper, 'Bericht erstellen');
const chartTitles = (wrapper: Awaited<ReturnType<typeof mountView>>['wrapper']) =>
  wrapper.findAll('section.card h2').map((heading) => heading.text());

describe('DashboardView', () => {
  it('greets a fresh workspace with every step open, no report, and "Keine Daten" in each chart', async () => {
    answerLoads({ configured: false });
    const { wrapper } = await mountView(DashboardView);
    expect(wrapper.get('h1').text()).toBe('Willkommen, Muster Dellentechnik');
    const steps = wrapper.get('[data-test=steps]').findAll('a');
    expect(steps.map((step) => [step.text(), step.attributes('href'), step.attributes('data-done')])).toEqual([
      ['Firmendaten und Steuersätze einrichten', '/einstellungen?tab=firma', 'false'],
      ['Ersten Kunden anlegen', '/kunden', 'false'],
      ['Erstes Fahrzeug anlegen', '/fahrzeuge/neu', 'false'],
      ['Erste Rechnung erstellen', '/rechnungen', 'false'],
    ]);
    expect(reportButton(wrapper).attributes('disabled')).toBeDefined();
    expect(reportButton(wrapper).attributes('title')).toBe('Zuerst Firmendaten einrichten');
    const noData = wrapper.findAll('section.card').filter((card) => card.text().endsWith('Keine Daten'));
    expect(noData).toHaveLength(7);
    expect(mock.statistics).toHaveBeenCalledExactlyOnceWith(sixMonthsBack(new Date()), expect.any(String));
  });

  it('shows the counts in the quick access, none for the calendar', async () => {
    answerLoads({ counts: counts({ vehicle_count: 4, customer_count: 3, job_count: 2, issued_count: 1 }) });
    const { wrapper } = await mountView(DashboardView);
    const cards = wrapper.get('nav[aria-label=Schnellzugriff]').findAll('a');
    expect(cards.map((card) => [card.attributes('href'), card.text()])).toEqual([
      ['/fahrzeuge', 'Fahrzeuge4'],
      ['/kunden', 'Kunden3'],
      ['/auftraege', 'Aufträge2'],
      ['/rechnungen', 'Rechnungen1'],
      ['/kalender', 'Kalender'],
    ]);
    // Every step done: the checklist is gone without a click.
    expect(wrapper.find('[data-test=steps]').exists()).toBe(false);
    expect(reportButton(wrapper).attributes('title')).toBe('Auswertung des gewählten Zeitraums als PDF');
  });

  it('keeps the checklist hidden once closed, also when a step is open again on a later visit', async () => {
    answerLoads({ counts: counts({ customer_count: 1 }) });
    const first = await mountView(DashboardView);
    const step = first.wrapper.get('[data-test=steps] a[href="/kunden"]');
    expect(step.attributes('data-done')).toBe('true');
    await first.wrapper.get('button[aria-label="Erste Schritte ausblenden"]').trigger('click');
    expect(first.wrapper.find('[data-test=steps]').exists()).toBe(false);
    expect(localStorage.getItem('korvanta.dashboard.steps-hidden')).toBe('1');
    first.wrapper.unmount();

    answerLoads();
    const again = await mountView(DashboardView);
    expect(again.wrapper.find('[data-test=steps]').exists()).toBe(false);
    expect(again.wrapper.find('nav[aria-label=Schnellzugriff]').exists()).toBe(true);
  });

  it('shows the steps without local storage, and hides them for the visit when the flag cannot be kept', async () => {
    const refuse = () => {
      throw new DOMException('denied', 'SecurityError');
    };
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(refuse);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(refuse);
    try {
      answerLoads();
      const { wrapper } = await mountView(DashboardView);
      await wrapper.get('button[aria-label="Erste Schritte ausblenden"]').trigger('click');
      expect(wrapper.find('[data-test=steps]').exists()).toBe(false);
    } finally {
      vi.restoreAllMocks();
    }
  });

  it('takes none of the three first answers when one fails, and still loads the figures', async () => {
    answerLoads({ configured: false, report: emptyReport({ total_net: 12_345 }) });
    mock.appStatus.mockRejectedValue(ruleError('invoicing_not_configured'));
    const { wrapper } = await mountView(DashboardView);
    expect(wrapper.get('[role=alert]').text()).toBe(
      'Die Rechnungsstellung ist noch nicht eingerichtet (Einstellungen → Firma und Allgemein).',
    );
    expect(wrapper.get('h1').text()).toBe('Startseite');
    expect(wrapper.find('[data-test=steps]').exists()).toBe(false);
    expect(wrapper.find('nav[aria-label=Schnellzugriff]').exists()).toBe(false);
    // The configuration's null answer was not taken either.
    expect(reportButton(wrapper).attributes('disabled')).toBeUndefined();
    expect(wrapper.get('[data-test=total-net]').text()).toBe('123,45 €');
  });

  it('asks nothing for an empty or reversed period, and shows only the answer to the newest request', async () => {
    answerLoads({ report: emptyReport({ total_net: 100 }) });
    const { wrapper } = await mountView(DashboardView);
    mock.statistics.mockClear();
    // The end is today, so a start in the next year reverses the period.
    await wrapper.get('#from').setValue('2099-01-01');
    await wrapper.get('#to').setValue('');
    expect(mock.statistics).not.toHaveBeenCalled();
    expect(wrapper.get('[data-test=total-net]').text()).toBe('1,00 €');
    expect(wrapper.get('#from').attributes('max')).toBe('');

    const older = deferred<StatisticsReport>();
    const newer = deferred<StatisticsReport>();
    mock.statistics.mockReturnValueOnce(older.promise).mockReturnValueOnce(newer.promise);
    await wrapper.get('#to').setValue('2099-01-31');
    await wrapper.get('#from').setValue('2098-12-01');
    expect(mock.statistics.mock.calls).toEqual([
      ['2099-01-01', '2099-01-31'],
      ['2098-12-01', '2099-01-31'],
    ]);
    expect(wrapper.get('#to').attributes('min')).toBe('2098-12-01');
    newer.resolve(emptyReport({ total_net: 300 }));
    await vi.waitFor(() => expect(wrapper.get('[data-test=total-net]').text()).toBe('3,00 €'));
    older.resolve(emptyReport({ total_net: 200 }));
    await older.promise;
    await wrapper.vm.$nextTick();
    expect(wrapper.get('[data-test=total-net]').text()).toBe('3,00 €');
  });

  it('draws the charts of a period with figures, the catch-all labels translated', async () => {
    setLocale('en');
    answerLoads({
      report: emptyReport({
        total_net: 150_000,
        by_customer: [
          { label: 'Anna Muster', net: 100_000 },
          { label: 'Sonstige', net: 50_000 },
        ],
        vehicles_by_customer: [{ label: 'Anna Muster', count: 2 }],
        by_month: [{ month: '2026-01', net: 150_000 }],
        by_kind: { individual: 150_000, business: 0 },
        by_damage_type: [{ label: 'Ohne Angabe', net: 0 }],
        damage_by_customer: { damage_types: ['Ohne Angabe'], rows: [{ customer: 'Anna Muster', values: [150_000] }] },
        payment: { paid: 100_000, unpaid: 50_000, unbilled: 0 },
      }),
    });
    const { wrapper } = await mountView(DashboardView);
    expect(chartTitles(wrapper).slice(-7)).toEqual([
      'Revenue by customer (net)',
      'Vehicles by customer',
      'Revenue by month (net)',
      'Private / business (net)',
      'Revenue by damage type (net)',
      'Damage type by customer (net)',
      'Paid / unpaid / not invoiced (net)',
    ]);
    const rows = wrapper.findAll('[data-test=bar-row]').map((row) => row.attributes('title'));
    expect(rows).toEqual(['Anna Muster: 1.000,00 €', 'Other: 500,00 €', 'Anna Muster: 2']);
    // A damage list whose only net is 0 is empty; its card says so.
    const damage = wrapper.findAll('section.card').find((card) => card.text().startsWith('Revenue by damage type'));
    expect(damage!.text()).toContain('No data');
    const payment = wrapper.findAll('[role=img]').at(-1)!;
    expect(payment.attributes('aria-label')).toBe('Paid 1.000,00 €, Unpaid 500,00 €, Not invoiced 0,00 €');
  });

  it.each([
    ['a saved file', () => Promise.resolve('/home/anna/bericht.pdf'), [['Bericht gespeichert: /home/anna/bericht.pdf', 'success']]],
    ['a cancelled dialog', () => Promise.resolve(null), []],
    [
      'a refused period',
      () => Promise.reject(validationError([{ field: 'from', code: 'invalid_period' }])),
      [['Bitte die markierten Felder prüfen.', 'error']],
    ],
  ])('the report toasts %s', async (_name, answer, expected) => {
    answerLoads();
    const { wrapper } = await mountView(DashboardView);
    const report = deferred<string | null>();
    mock.statisticsReport.mockReturnValue(report.promise);
    await reportButton(wrapper).trigger('click');
    expect(reportButton(wrapper).attributes('disabled')).toBeDefined();
    answer().then(report.resolve, report.reject);
    await vi.waitFor(() => expect(reportButton(wrapper).attributes('disabled')).toBeUndefined());
    expect(mock.statisticsReport).toHaveBeenCalledWith(sixMonthsBack(new Date()), expect.any(String));
    expect(toasts.map((toast) => [toast.text, toast.tone])).toEqual(expected);
  });
});
