// The two settings forms that several tabs edit: the invoicing configuration (Firma, Allgemein,
// Vorlagen) and the document settings (the logo on Firma, the texts on Vorlagen). Each lives as
// long as the page, so an edit typed on one tab survives a switch to another and is saved by
// whichever tab saves next; a form holding unsaved edits is not reloaded over them.
import { type ComputedRef, computed, reactive } from 'vue';
import { api } from '@/api/api';
import { newOpId } from '@/api/client';
import type { BankAccount, DocumentSettings, InvoicingConfig, NumberSeries, TaxCode } from '@/api/types';
import { decimalToDisplay, emptyToNull, parseDecimal } from '@/format';
import { errorMessage, fieldErrors, translate } from '@/i18n';
import { showToast } from '@/shell/toasts';
import { cloneJson } from '../case/calculation';

export function defaultInvoicingConfig(): InvoicingConfig {
  const series = (prefix: string): NumberSeries => ({ series: 'belege', prefix, width: 5, yearly_reset: false });
  return {
    issuer: {
      name: '',
      street: '',
      postal_code: '',
      city: '',
      country_code: 'DE',
      tax_number: '',
      vat_id: '',
      email: '',
      phone: '',
      phone2: '',
      website: '',
      bank: null,
      legal_footer: '',
    },
    tax_codes: [],
    tax_rounding: 'per_tax_code_total',
    invoice_series: series('RE-'),
    cancellation_series: series('ST-'),
    payment_terms_days: 14,
    invoice_text: '',
  };
}

const emptyBank = (): { account_holder: string; iban: string; bic: string; bank_name: string } => ({
  account_holder: '',
  iban: '',
  bic: '',
  bank_name: '',
});

// The rates as typed (comma or point, at most two places), or null when any cannot be read.
export function parseRates(codes: readonly TaxCode[]): string[] | null {
  const parsed = codes.map((code) => parseDecimal(code.rate_percent, 2));
  return parsed.every((rate) => rate !== null) ? (parsed as string[]) : null;
}

// With a shared counter both series draw from the invoice series; apart, they must not carry one
// name, or they would share it all the same.
export function cancellationSeriesName(invoiceSeries: string, cancellationSeries: string, shared: boolean): string {
  if (shared) return invoiceSeries;
  return cancellationSeries === invoiceSeries ? `${invoiceSeries}-storno` : cancellationSeries;
}

// The first number a series hands out, as it is printed.
export function seriesExample(series: NumberSeries, year: number = new Date().getFullYear()): string {
  const width = Number(series.width);
  const digits = '1'.padStart(Number.isFinite(width) && width > 0 ? width : 1, '0');
  return `${series.prefix}${series.yearly_reset ? `${year}-` : ''}${digits}`;
}

// The tabs that share the two forms, and which of them holds the field of a path (by its first
// part). A failed save names fields of all of them, since each save sends the whole form.
export type FormTab = 'firma' | 'allgemein' | 'vorlagen';
const FIELD_TABS: Record<string, FormTab> = {
  issuer: 'firma',
  logo: 'firma',
  tax_codes: 'allgemein',
  tax_rounding: 'allgemein',
  payment_terms_days: 'allgemein',
  invoice_series: 'vorlagen',
  cancellation_series: 'vorlagen',
  invoice_text: 'vorlagen',
  repair_order_terms: 'vorlagen',
  estimate_note: 'vorlagen',
};
export const fieldTab = (path: string): FormTab | null => FIELD_TABS[path.split('.')[0]!] ?? null;

// A form's last failure: its text, its field messages and the tab whose save or load it was
// (null for a load, which concerns every tab).
export interface FormFailure {
  error: string | null;
  fields: Record<string, string>;
  origin: FormTab | null;
}

export interface FailureShown {
  banner: string | null;
  // The messages of the fields this tab holds, for those fields.
  fields: Record<string, string>;
  // The list under the form.
  listed: Record<string, string>;
}

// What a tab shows of a failure: the messages of the fields it holds. The tab whose save failed
// also lists those of the other tabs (their labels name the tab to mend them on), so a refusal
// never goes unexplained; another tab shows the banner only while one of its own fields is named.
// So a refusal of Firma's fields shows on Allgemein not at all, mended or not.
export function failureShown(failure: FormFailure, tab: FormTab): FailureShown {
  const fields = Object.fromEntries(Object.entries(failure.fields).filter(([path]) => fieldTab(path) === tab));
  const own = failure.origin === null || failure.origin === tab;
  const banner = own || Object.keys(fields).length > 0 ? failure.error : null;
  return { banner, fields, listed: own ? failure.fields : fields };
}

export const useFailureShown = (failure: FormFailure, tab: FormTab): ComputedRef<FailureShown> =>
  computed(() => failureShown(failure, tab));

export interface ConfigFormState {
  config: InvoicingConfig;
  withBank: boolean;
  bank: ReturnType<typeof emptyBank>;
  sharedCounter: boolean;
}

// What is sent for the form as it stands, given the rates already read.
export function configToSend(state: ConfigFormState, rates: readonly string[]): InvoicingConfig {
  const { config, bank } = state;
  const issuer = config.issuer;
  const sentBank: BankAccount | null = state.withBank
    ? { account_holder: bank.account_holder, iban: bank.iban, bic: emptyToNull(bank.bic), bank_name: emptyToNull(bank.bank_name) }
    : null;
  return {
    issuer: {
      name: issuer.name,
      street: issuer.street,
      postal_code: issuer.postal_code,
      city: issuer.city,
      country_code: issuer.country_code,
      tax_number: emptyToNull(issuer.tax_number),
      vat_id: emptyToNull(issuer.vat_id),
      email: emptyToNull(issuer.email),
      phone: emptyToNull(issuer.phone),
      phone2: emptyToNull(issuer.phone2),
      website: emptyToNull(issuer.website),
      bank: sentBank,
      legal_footer: emptyToNull(issuer.legal_footer),
    },
    tax_codes: config.tax_codes.map((code, index) => ({
      code: code.code,
      label: code.label,
      rate_percent: rates[index]!,
      treatment: code.treatment,
      invoice_note: emptyToNull(code.invoice_note),
    })),
    tax_rounding: config.tax_rounding,
    invoice_series: { ...config.invoice_series, width: Number(config.invoice_series.width) },
    cancellation_series: {
      ...config.cancellation_series,
      width: Number(config.cancellation_series.width),
      series: cancellationSeriesName(config.invoice_series.series, config.cancellation_series.series, state.sharedCounter),
    },
    payment_terms_days: Number(config.payment_terms_days),
    invoice_text: emptyToNull(config.invoice_text),
  };
}

function createInvoicingConfigForm() {
  const state = reactive({
    config: defaultInvoicingConfig(),
    version: null as number | null,
    withBank: false,
    bank: emptyBank(),
    sharedCounter: true,
    error: null as string | null,
    fields: {} as Record<string, string>,
    origin: null as FormTab | null,
    busy: false,
    snapshot: null as string | null,
  });
  const serialised = () =>
    JSON.stringify({ config: state.config, withBank: state.withBank, bank: state.bank, sharedCounter: state.sharedCounter });
  const changed = computed(() => state.snapshot !== null && state.snapshot !== serialised());
  const takeSnapshot = () => (state.snapshot = serialised());

  async function load(): Promise<void> {
    if (changed.value) return;
    try {
      const answer = await api.getInvoicingConfig();
      if (!answer) {
        state.snapshot ??= serialised();
        return;
      }
      const config = cloneJson(answer.config);
      config.invoice_text ??= '';
      config.issuer.phone2 ??= '';
      config.issuer.website ??= '';
      for (const code of config.tax_codes) code.rate_percent = decimalToDisplay(code.rate_percent);
      state.config = config;
      state.version = answer.version;
      const bank = config.issuer.bank;
      state.withBank = bank !== null;
      if (bank) state.bank = { account_holder: bank.account_holder, iban: bank.iban, bic: bank.bic ?? '', bank_name: bank.bank_name ?? '' };
      state.sharedCounter = config.invoice_series.series === config.cancellation_series.series;
      takeSnapshot();
    } catch (failure) {
      state.error = errorMessage(failure);
      state.origin = null;
    }
  }

  // Every save replaces what the last one reported: what it no longer names is resolved.
  async function save(origin: FormTab, successText = translate('settings.saved_default')): Promise<boolean> {
    state.error = null;
    state.fields = {};
    state.origin = origin;
    const rates = parseRates(state.config.tax_codes);
    if (!rates) {
      state.fields = { 'tax_codes.rate_percent': translate('settings.invalid_tax_rate') };
      return false;
    }
    state.busy = true;
    try {
      state.version = await api.updateInvoicingConfig(newOpId(), state.version, configToSend(state, rates));
      takeSnapshot();
      showToast(successText);
      return true;
    } catch (failure) {
      state.error = errorMessage(failure);
      const fields = fieldErrors(failure);
      if (fields['issuer.bank.iban'] === translate('errors.field_invalid')) fields['issuer.bank.iban'] = translate('settings.iban_invalid');
      state.fields = fields;
      const toast = Object.keys(fields).length > 0 ? translate('settings.not_saved_check') : state.error || translate('settings.not_saved');
      showToast(toast, 'error');
      return false;
    } finally {
      state.busy = false;
    }
  }

  return { state, changed, load, save };
}

function createDocumentSettingsForm() {
  const state = reactive({
    settings: { logo: null, repair_order_terms: '', estimate_note: '' } as DocumentSettings & {
      repair_order_terms: string;
      estimate_note: string;
    },
    version: null as number | null,
    error: null as string | null,
    fields: {} as Record<string, string>,
    origin: null as FormTab | null,
    snapshot: null as string | null,
  });
  const serialised = () => JSON.stringify(state.settings);
  const changed = computed(() => state.snapshot !== null && state.snapshot !== serialised());

  async function load(): Promise<void> {
    if (changed.value) return;
    try {
      const answer = await api.getDocumentSettings();
      state.settings = {
        logo: answer.settings.logo,
        repair_order_terms: answer.settings.repair_order_terms ?? '',
        estimate_note: answer.settings.estimate_note ?? '',
      };
      state.version = answer.version;
      state.snapshot = serialised();
    } catch (failure) {
      state.error = errorMessage(failure);
      state.origin = null;
    }
  }

  async function save(origin: FormTab, successText: string): Promise<boolean> {
    state.error = null;
    state.fields = {};
    state.origin = origin;
    const settings = state.settings;
    try {
      state.version = await api.updateDocumentSettings(newOpId(), state.version, {
        logo: settings.logo,
        repair_order_terms: emptyToNull(settings.repair_order_terms),
        estimate_note: emptyToNull(settings.estimate_note),
      });
      state.fields = {};
      state.snapshot = serialised();
      showToast(successText);
      return true;
    } catch (failure) {
      state.error = errorMessage(failure);
      state.fields = fieldErrors(failure);
      return false;
    }
  }

  return { state, changed, load, save };
}

let invoicingConfigForm: ReturnType<typeof createInvoicingConfigForm> | null = null;
let documentSettingsForm: ReturnType<typeof createDocumentSettingsForm> | null = null;

export const useInvoicingConfigForm = () => (invoicingConfigForm ??= createInvoicingConfigForm());
export const useDocumentSettingsForm = () => (documentSettingsForm ??= createDocumentSettingsForm());

// As after a fresh start of the page: both forms are made anew when next used.
export function forgetSharedForms(): void {
  invoicingConfigForm = null;
  documentSettingsForm = null;
}
