// Invoicing records as the back end answers them, with every field present; a test names only
// what matters.
import type {
  CaseDocument,
  DocumentBalance,
  DocumentDetail,
  DocumentListItem,
  DocumentSnapshot,
  DraftLine,
  DraftListItem,
  DraftPreview,
  InvoiceDraft,
  InvoicingConfig,
  IssuedDocument,
  Payment,
  PaymentReminder,
  PreparedEmail,
  ReminderData,
  ReminderSettingsAnswer,
  StoredSetting,
} from '@/api/types';
import { meta } from './fixtures';

const ACTOR = 'a0000000-0000-4000-8000-000000000001';

export function invoicingConfig(overrides: Partial<InvoicingConfig> = {}): StoredSetting<'config', InvoicingConfig> {
  return {
    config: {
      issuer: {
        name: 'Muster Dellentechnik',
        street: 'Werkstraße 5',
        postal_code: '80331',
        city: 'München',
        country_code: 'DE',
        tax_number: '143/123/45678',
        vat_id: null,
        email: 'info@muster.de',
        phone: null,
        phone2: null,
        website: null,
        bank: null,
        legal_footer: null,
      },
      tax_codes: [
        { code: 'DE19', label: '19 % USt', rate_percent: '19', treatment: 'taxable', invoice_note: null },
        { code: 'DE7', label: '7 % USt', rate_percent: '7', treatment: 'taxable', invoice_note: null },
      ],
      tax_rounding: 'per_tax_code_total',
      invoice_series: { series: 'invoice', prefix: 'RE-', width: 4, yearly_reset: true },
      cancellation_series: { series: 'cancellation', prefix: 'ST-', width: 4, yearly_reset: true },
      payment_terms_days: 14,
      invoice_text: null,
      ...overrides,
    },
    version: 3,
  };
}

export function draftLine(overrides: Partial<DraftLine> = {}): DraftLine {
  return {
    description: 'Dellen entfernen',
    quantity: '1',
    unit: 'Stk',
    unit_price: 12000,
    discount_percent: '0',
    tax_code: 'DE19',
    ...overrides,
  };
}

export function draft(overrides: Partial<DraftListItem> = {}): DraftListItem {
  return {
    id: 'd1',
    organization_id: 'o1',
    status: 'open',
    issued_document_id: null,
    customer_id: 'c1',
    job_id: null,
    service_date: '2026-03-20',
    lines: [draftLine()],
    customer_notes: null,
    payment_terms_days: null,
    version: 2,
    created_at: '2026-03-20T08:00:00Z',
    updated_at: '2026-03-21T09:30:00Z',
    created_by: ACTOR,
    updated_by: ACTOR,
    archived_at: null,
    customer_name: 'Anna Muster',
    job_number: null,
    ...overrides,
  } as DraftListItem;
}

// The record that the draft writes answer: the draft without the two names.
export function storedDraft(overrides: Partial<InvoiceDraft> = {}): InvoiceDraft {
  const { customer_name: _name, job_number: _number, ...stored } = draft();
  return { ...stored, ...overrides } as InvoiceDraft;
}

export function draftPreview(overrides: Partial<DraftPreview> = {}): DraftPreview {
  return {
    lines: [
      {
        position: 1,
        description: 'Dellen entfernen',
        quantity: '1',
        unit: 'Stk',
        unit_price: 12000,
        discount_percent: '0',
        net: 12000,
        tax_code: 'DE19',
        tax_rate_percent: '19',
      },
    ],
    tax_groups: [{ code: 'DE19', label: '19 % USt', treatment: 'taxable', rate_percent: '19', net: 12000, tax: 2280 }],
    totals: { net: 12000, tax: 2280, gross: 14280 },
    ...overrides,
  };
}

export function balance(overrides: Partial<DocumentBalance> = {}): DocumentBalance {
  return { state: 'open', gross: 14280, paid: 0, outstanding: 14280, ...overrides };
}

export function listedDocument(overrides: Partial<DocumentListItem> = {}): DocumentListItem {
  return {
    id: 'i1',
    kind: 'invoice',
    document_number: 'RE-2026-0001',
    issue_date: '2026-03-01',
    due_date: '2026-03-15',
    customer_name: 'Anna Muster',
    job_number: 'A-2026-0001',
    balance: balance(),
    reminder_level: null,
    ...overrides,
  };
}

export function snapshot(overrides: Partial<DocumentSnapshot> = {}): DocumentSnapshot {
  const config = invoicingConfig().config;
  const preview = draftPreview();
  return {
    schema_version: 1,
    kind: 'invoice',
    document_number: 'RE-2026-0001',
    issue_date: '2026-03-01',
    service_date: '2026-02-27',
    due_date: '2026-03-15',
    currency: 'EUR',
    issuer: config.issuer,
    recipient: {
      customer_id: 'c1',
      customer_version: 1,
      name: 'Anna Muster',
      company_name: null,
      street: 'Hauptstraße 1',
      postal_code: '80331',
      city: 'München',
      country_code: 'DE',
      vat_id: null,
    },
    job_number: 'A-2026-0001',
    vehicle: null,
    lines: preview.lines,
    tax_groups: preview.tax_groups,
    totals: preview.totals,
    tax_notes: [],
    customer_notes: null,
    corrects: null,
    cancellation_reason: null,
    config_version: 3,
    ...overrides,
  };
}

export function issuedDocument(overrides: Partial<IssuedDocument> = {}): IssuedDocument {
  const frozen = overrides.snapshot ?? snapshot();
  return {
    id: 'i1',
    organization_id: 'o1',
    kind: frozen.kind,
    document_number: frozen.document_number,
    customer_id: 'c1',
    job_id: 'j1',
    draft_id: 'd1',
    corrects_document_id: null,
    snapshot: frozen,
    snapshot_sha256: 'ab'.repeat(32),
    issued_at: '2026-03-01T10:00:00Z',
    issued_by: ACTOR,
    device_id: 'dev1',
    ...overrides,
  };
}

export function payment(overrides: Partial<Payment> = {}): Payment {
  return {
    id: 'p1',
    organization_id: 'o1',
    document_id: 'i1',
    amount: 5000,
    method: 'bank_transfer',
    received_on: '2026-03-05',
    reference: null,
    note: null,
    reverses_payment_id: null,
    recorded_at: '2026-03-05T12:00:00Z',
    recorded_by: ACTOR,
    device_id: 'dev1',
    ...overrides,
  };
}

export function documentDetail(overrides: Partial<DocumentDetail> = {}): DocumentDetail {
  return {
    document: issuedDocument(),
    balance: balance(),
    payments: [],
    cancelled_by: null,
    integrity_ok: true,
    ...overrides,
  };
}

export function caseDocument(overrides: Partial<CaseDocument> = {}): CaseDocument {
  return {
    ...meta(),
    id: 'cd1',
    organization_id: 'o1',
    job_id: 'j1',
    issued_document_id: 'i1',
    kind: 'invoice',
    title: 'Rechnung RE-2026-0001',
    file_name: 'RE-2026-0001.pdf',
    sha256: 'b'.repeat(64),
    size_bytes: 20480,
    media_type: 'application/pdf',
    source: {},
    created_at: '2026-03-01T10:00:00Z',
    ...overrides,
  };
}

export function reminderData(overrides: Partial<ReminderData> = {}): ReminderData {
  return {
    level: 'reminder',
    reminder_date: '2026-03-20',
    deadline: '2026-03-27',
    invoice_number: 'RE-2026-0001',
    invoice_date: '2026-03-01',
    invoice_due_date: '2026-03-15',
    recipient_name: 'Anna Muster',
    invoice_gross: 14280,
    paid: 0,
    outstanding: 14280,
    previous_fees: 0,
    fee: 0,
    total: 14280,
    text: 'Bitte zahlen Sie RE-2026-0001.',
    ...overrides,
  };
}

export function paymentReminder(overrides: Partial<PaymentReminder> = {}): PaymentReminder {
  return {
    id: 'r1',
    organization_id: 'o1',
    invoice_id: 'i1',
    job_id: 'j1',
    case_document_id: 'cd-r1',
    data: reminderData(),
    version: 1,
    created_at: '2026-03-20T08:00:00Z',
    updated_at: '2026-03-20T08:00:00Z',
    created_by: ACTOR,
    updated_by: ACTOR,
    archived_at: null,
    ...overrides,
  };
}

export function reminderSettings(): ReminderSettingsAnswer {
  const levels = {
    reminder: { text: 'Erinnerung zu {{rechnungsnummer}}', fee: 0, deadline_days: 7 },
    first: { text: 'Erste Mahnung zu {{rechnungsnummer}}', fee: 500, deadline_days: 14 },
    second: { text: 'Zweite Mahnung zu {{rechnungsnummer}}', fee: 1000, deadline_days: 7 },
  };
  return { settings: levels, defaults: levels, placeholders: [], version: null };
}

export function preparedEmail(overrides: Partial<PreparedEmail> = {}): PreparedEmail {
  return {
    job_id: 'j1',
    to: ['anna@example.org'],
    subject: 'Ihre Rechnung RE-2026-0001',
    body: 'Guten Tag Anna Muster, anbei Ihre Rechnung.',
    attachment: { id: 'cd1', title: 'Rechnung RE-2026-0001', file_name: 'RE-2026-0001.pdf' },
    other_documents: [
      { id: 'cd2', title: 'Kostenvoranschlag', file_name: 'KV-A-2026-0001.pdf' },
      { id: 'cd3', title: 'Fotobericht', file_name: 'Fotos-A-2026-0001.pdf' },
    ],
    ...overrides,
  };
}
