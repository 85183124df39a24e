// Texts and badge tones of the enumerations. The tables translate on every read, so they follow
// the interface language.
import type { CaseDocumentKind, Customer, JobStatus, PaymentState } from '@/api/types';
import { labelTable, translate } from '@/i18n';

export type Tone = 'slate' | 'blue' | 'violet' | 'amber' | 'emerald' | 'red';

const table = <K extends string>(prefix: string, keys: readonly K[]) => labelTable('labels', keys, `${prefix}_`);

export const JOB_STATUSES = [
  'anfrage',
  'besichtigung',
  'kalkulation',
  'angebot_erstellt',
  'freigegeben',
  'eingeplant',
  'in_bearbeitung',
  'qualitaetskontrolle',
  'abgeschlossen',
  'abgerechnet',
  'bezahlt',
  'storniert',
] as const satisfies readonly JobStatus[];

export const isJobStatus = (value: unknown): value is JobStatus =>
  typeof value === 'string' && (JOB_STATUSES as readonly string[]).includes(value);

export const PANELS = [
  'stossfaenger_vorne',
  'motorhaube',
  'kotfluegel_vl',
  'kotfluegel_vr',
  'a_saeule_l',
  'a_saeule_r',
  'dach',
  'dachholm_l',
  'dachholm_r',
  'tuer_vl',
  'tuer_vr',
  'tuer_hl',
  'tuer_hr',
  'schweller_l',
  'schweller_r',
  'seitenwand_hl',
  'seitenwand_hr',
  'heckklappe',
  'stossfaenger_hinten',
] as const;

export const CASE_DOCUMENT_KINDS = [
  'estimate',
  'repair_order',
  'invoice',
  'cancellation',
  'photo_report',
  'acceptance',
  'handover',
  'reminder',
  'upload',
] as const satisfies readonly CaseDocumentKind[];

export const jobStatusLabels = table('job', JOB_STATUSES);
export const paymentStatusLabels = table('payment', ['open', 'partially_paid', 'paid', 'overpaid', 'cancelled']);
export const paymentMethodLabels = table('method', ['cash', 'bank_transfer', 'card_external', 'other']);
export const documentKindLabels = table('doc', ['invoice', 'cancellation']);
export const taxTreatmentLabels = table('tax', ['taxable', 'reverse_charge', 'exempt']);
export const panelLabels = table('panel', PANELS);
export const unitLabels = table('unit', ['hours', 'aw10', 'aw12']);
export const unitLongLabels = table('unitLong', ['hours', 'aw10', 'aw12']);
export const sectionLabels = table('section', ['labour', 'paint', 'parts', 'extras']);
export const paintKindLabels = table('paint', ['new_part', 'repair', 'surface', 'blend', 'spot_repair', 'other']);
export const reminderLevelLabels = table('reminder', ['reminder', 'first', 'second']);

export const jobStatusTones: Readonly<Record<JobStatus, Tone>> = {
  anfrage: 'slate',
  besichtigung: 'slate',
  kalkulation: 'blue',
  angebot_erstellt: 'blue',
  freigegeben: 'blue',
  eingeplant: 'violet',
  in_bearbeitung: 'amber',
  qualitaetskontrolle: 'amber',
  abgeschlossen: 'emerald',
  abgerechnet: 'violet',
  bezahlt: 'emerald',
  storniert: 'red',
};

export const paymentStatusTones: Readonly<Record<PaymentState, Tone>> = {
  open: 'amber',
  partially_paid: 'blue',
  paid: 'emerald',
  overpaid: 'violet',
  cancelled: 'red',
};

type NamedCustomer = Pick<Customer, 'kind' | 'company_name' | 'first_name' | 'last_name'>;

export function customerName(customer: NamedCustomer): string {
  if (customer.kind === 'business') return customer.company_name ?? '';
  return [customer.first_name, customer.last_name].filter((part) => part).join(' ');
}

// Suggestions for the free-text damage type: the stored value is the text picked or typed.
export function damageTypeOptions(): string[] {
  return ['hail', 'parking', 'accident', 'vandalism', 'other'].map((key) => translate(`labels.damage_${key}`));
}

export interface CaseDocumentKindText {
  code: string;
  label: string;
}

const caseDocumentKindTable = {} as Record<CaseDocumentKind, CaseDocumentKindText>;
for (const kind of CASE_DOCUMENT_KINDS) {
  Object.defineProperty(caseDocumentKindTable, kind, {
    enumerable: true,
    get: () => ({ code: translate(`labels.caseDocCode_${kind}`), label: translate(`labels.caseDoc_${kind}`) }),
  });
}

// Kind → {code, label}, both read at the moment of reading.
export const caseDocumentKinds: Readonly<Record<CaseDocumentKind, CaseDocumentKindText>> =
  Object.freeze(caseDocumentKindTable);

// The same for a kind that comes from data: a kind outside the list gives neither code nor label.
export function caseDocumentKind(kind: string): { code: string | null; label: string | null } {
  return Object.hasOwn(caseDocumentKinds, kind)
    ? caseDocumentKinds[kind as CaseDocumentKind]
    : { code: null, label: null };
}
