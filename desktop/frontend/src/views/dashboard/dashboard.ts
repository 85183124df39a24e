// What the dashboard derives from its answers: the getting-started steps, the parts of the two
// split bars, and the flag that hides the steps for good.
import type { DashboardCounts, StatisticsReport } from '@/api/types';
import { formatMoney } from '@/format';
import { translate } from '@/i18n';
import type { SplitPart } from './charts';

export interface Step {
  done: boolean;
  textKey: string;
  to: string;
}

// A count that has not arrived counts as 0.
export function gettingStartedSteps(counts: DashboardCounts | null, invoicingConfigured: boolean): Step[] {
  const above = (count: number | undefined) => (count ?? 0) > 0;
  return [
    { done: invoicingConfigured, textKey: 'dashboard.step_company', to: '/einstellungen?tab=firma' },
    { done: above(counts?.customer_count), textKey: 'dashboard.step_customer', to: '/kunden' },
    { done: above(counts?.vehicle_count), textKey: 'dashboard.step_vehicle', to: '/fahrzeuge/neu' },
    { done: above(counts?.issued_count), textKey: 'dashboard.step_invoice', to: '/rechnungen' },
  ];
}

export const STEPS_HIDDEN_KEY = 'korvanta.dashboard.steps-hidden';

// Without local storage the steps show, and hiding them lasts until the view is opened again.
export function stepsHiddenStored(): boolean {
  try {
    return window.localStorage.getItem(STEPS_HIDDEN_KEY) === '1';
  } catch {
    return false;
  }
}

export function storeStepsHidden(): void {
  try {
    window.localStorage.setItem(STEPS_HIDDEN_KEY, '1');
  } catch {
    // Hidden for this visit only.
  }
}

const part = (textKey: string, value: number, color: string): SplitPart => ({
  label: translate(textKey),
  value,
  text: formatMoney(value),
  color,
});

export function kindParts(report: StatisticsReport): SplitPart[] {
  return [
    part('dashboard.private', report.by_kind.individual, '#2a78d6'),
    part('dashboard.business', report.by_kind.business, '#eb6834'),
  ];
}

export function paymentParts(report: StatisticsReport): SplitPart[] {
  return [
    part('dashboard.paid', report.payment.paid, '#16a34a'),
    part('dashboard.unpaid', report.payment.unpaid, '#d97706'),
    part('dashboard.unbilled', report.payment.unbilled, '#94a3b8'),
  ];
}
