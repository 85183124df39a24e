// The records the front end reads and sends, with the back end's snake_case field names.
// Money is integer cents; quantities and percentages are decimal strings with a point; dates are
// "YYYY-MM-DD" text and timestamps RFC 3339 text.
import type { CommandErrorShape } from './command_error';

export type Id = string;
export type Cents = number;
export type DecimalText = string;
export type IsoDate = string;
export type Timestamp = string;

// The metadata every stored record carries beside its own fields.
export interface RecordMeta {
  version: number;
  created_at: Timestamp;
  updated_at: Timestamp;
  created_by: Id;
  updated_by: Id;
  archived_at: Timestamp | null;
}

// A setting as its read answers it: the value in force under `key`, and the version of its stored
// row, null before the first save (the value is then the setting's default).
export type Setting<K extends string, V> = { [key in K]: V } & { version: number | null };
// A setting whose read answers null while none is stored: when it answers, it has a version.
export type StoredSetting<K extends string, V> = { [key in K]: V } & { version: number };

// ---- Application, updates, backup

export interface WorkspaceInfo {
  id: Id;
  organization_id: Id;
  organization_name: string;
  device_id: Id;
  created_at: Timestamp;
}

export type AppState = 'needs_setup' | 'ready' | 'error';

export interface AppStatus {
  state: AppState;
  workspace: WorkspaceInfo | null;
  error: CommandErrorShape | null;
  database_path: string;
  schema_version: number | null;
  supported_schema_version: number;
  // Null when the database could not be read.
  pending_sync_events: number | null;
  app_version: string;
}

export interface InitInput {
  organization_name: string;
  owner_display_name: string;
  device_name: string;
}

export interface UpdateStatus {
  configured: boolean;
  current_version: string;
}

export interface UpdateInfo {
  version: string;
  date: number | null;
  notes: string | null;
}

export type UpdatePhase = 'backup' | 'download' | 'install';

export interface UpdateProgress {
  phase: UpdatePhase;
  downloaded: number;
  total: number | null;
}

export interface BackupFile {
  name: string;
  role: string;
  size: number;
  sha256: string;
}

export interface BackupManifest {
  format_version: number;
  app_version: string;
  created_at: Timestamp;
  workspace_id: Id | null;
  organization_id: Id | null;
  organization_name: string | null;
  schema_version: number;
  files: BackupFile[];
  record_counts: Record<string, number>;
}

export interface BackupInfo {
  directory: string;
  manifest: BackupManifest;
}

export interface RestoreConfirmation {
  // Where the restore moved the former database, or null when it moved none aside.
  previous_database: string | null;
}

// ---- Master data and jobs

export type CustomerKind = 'individual' | 'business';

export interface CustomerData {
  kind: CustomerKind;
  company_name: string | null;
  first_name: string | null;
  last_name: string | null;
  street: string | null;
  postal_code: string | null;
  city: string | null;
  country_code: string;
  email: string | null;
  phone: string | null;
  vat_id: string | null;
  notes: string | null;
}

export interface Customer extends CustomerData, RecordMeta {
  id: Id;
  organization_id: Id;
}

export interface EmployeeData {
  first_name: string | null;
  last_name: string;
  role: string | null;
  email: string | null;
  phone: string | null;
  notes: string | null;
}

export interface Employee extends EmployeeData, RecordMeta {
  id: Id;
  organization_id: Id;
}

export interface VehicleData {
  customer_id: Id | null;
  make: string;
  model: string | null;
  variant: string | null;
  registration_number: string | null;
  vin: string | null;
  first_registration: IsoDate | null;
  color: string | null;
  mileage_km: number | null;
  notes: string | null;
}

export interface Vehicle extends VehicleData, RecordMeta {
  id: Id;
  organization_id: Id;
}

export interface VehicleListItem extends Vehicle {
  customer_name: string | null;
}

export type JobStatus =
  | 'anfrage'
  | 'besichtigung'
  | 'kalkulation'
  | 'angebot_erstellt'
  | 'freigegeben'
  | 'eingeplant'
  | 'in_bearbeitung'
  | 'qualitaetskontrolle'
  | 'abgeschlossen'
  | 'abgerechnet'
  | 'bezahlt'
  | 'storniert';

export interface JobData {
  customer_id: Id;
  vehicle_id: Id | null;
  damage_description: string | null;
  internal_notes: string | null;
  scheduled_start: Timestamp | null;
  assigned_actor_id: Id | null;
  assigned_employee_id: Id | null;
  damage_type: string | null;
  insurance_company: string | null;
  insurance_policy_number: string | null;
  claim_number: string | null;
  deductible: Cents | null;
  custom_reference: string | null;
  repair_start: IsoDate | null;
  repair_end: IsoDate | null;
  repair_location: string | null;
}

export interface Job extends JobData, RecordMeta {
  id: Id;
  organization_id: Id;
  job_number: string;
  status: JobStatus;
  completed_at: Timestamp | null;
}

export interface JobListItem extends Job {
  customer_name: string;
  vehicle_label: string | null;
  employee_name: string | null;
  allowed_transitions: JobStatus[];
}

export interface VehicleDetail extends VehicleListItem {
  jobs: JobListItem[];
}

export interface CustomerDetail {
  customer: Customer;
  vehicles: Vehicle[];
  jobs: Job[];
}

export interface AuditEntry {
  at: Timestamp;
  actor: string;
  version: number;
  action: string;
  details: { from?: string; to?: string; reason?: string; [key: string]: unknown } | null;
}

// ---- PDR calculation and work catalog

export type Panel =
  | 'stossfaenger_vorne'
  | 'motorhaube'
  | 'kotfluegel_vl'
  | 'kotfluegel_vr'
  | 'a_saeule_l'
  | 'a_saeule_r'
  | 'dach'
  | 'dachholm_l'
  | 'dachholm_r'
  | 'tuer_vl'
  | 'tuer_vr'
  | 'tuer_hl'
  | 'tuer_hr'
  | 'schweller_l'
  | 'schweller_r'
  | 'seitenwand_hl'
  | 'seitenwand_hr'
  | 'heckklappe'
  | 'stossfaenger_hinten';

export type LabourUnit = 'hours' | 'aw10' | 'aw12';
export type RateKind = 'general_pdr' | 'labour' | 'paint' | 'extra_work';
export type ItemSection = 'labour' | 'paint' | 'parts' | 'extras';
export type PaintKind = 'new_part' | 'repair' | 'surface' | 'blend' | 'spot_repair' | 'other';

export interface Rates {
  general_pdr: Cents;
  labour: Cents;
  paint: Cents;
  extra_work: Cents;
  incidentals: Cents;
  rental_car_per_day: Cents;
  paint_material_percent: DecimalText;
}

export type PanelPricing = { kind: 'price'; amount: Cents } | { kind: 'labour'; units: DecimalText };

export interface PanelEntry {
  panel: Panel;
  aluminium: boolean;
  adhesive: boolean;
  dent_count: number | null;
  pricing: PanelPricing;
  note: string | null;
}

export interface EstimateItem {
  section: ItemSection;
  code: string | null;
  description: string;
  panel: Panel | null;
  quantity: DecimalText;
  unit_price: Cents;
  catalog_ref: string | null;
  // Both left out of the text when none.
  paint_kind?: PaintKind | null;
  rate?: RateKind | null;
}

export interface Incidentals {
  cavity_labour_enabled: boolean;
  cavity_labour_hours: DecimalText;
  cavity_material: Cents;
  adhesive_material: Cents;
  rental_days: DecimalText;
  itemize_on_documents: boolean;
}

export interface CalculationData {
  labour_unit: LabourUnit;
  hourly_rate: Cents;
  aluminium_surcharge_percent: DecimalText;
  adhesive_surcharge_percent: DecimalText;
  consumables_percent: DecimalText;
  apply_consumables: boolean;
  panels: PanelEntry[];
  items: EstimateItem[];
  // Left out of the text when none.
  rates?: Rates | null;
  incidentals: Incidentals;
}

export interface PanelLine {
  panel: Panel;
  base: Cents;
  surcharge: Cents;
  total: Cents;
}

export interface CalculationTotals {
  panel_lines: PanelLine[];
  item_totals: Cents[];
  dent_removal: Cents;
  labour: Cents;
  paint: Cents;
  parts: Cents;
  consumables: Cents;
  cavity_labour: Cents;
  paint_material: Cents;
  rental_car: Cents;
  extras: Cents;
  net_total: Cents;
}

export interface CatalogItem {
  key: string;
  code: string | null;
  description: string;
  unit_price: Cents;
}

export interface CatalogGroup {
  name: string;
  section: ItemSection;
  panel: Panel | null;
  items: CatalogItem[];
}

export interface WorkCatalog {
  groups: CatalogGroup[];
}

export interface CalculationRevision {
  version: number;
  net_total: Cents;
  saved_at: Timestamp;
  saved_by: string;
}

export interface CaseRecord {
  job: JobListItem;
  calculation_version: number | null;
  data: CalculationData;
  totals: CalculationTotals;
  // Newest first.
  revisions: CalculationRevision[];
  catalog: WorkCatalog;
  catalog_version: number | null;
  settings_configured: boolean;
  photo_count: number;
}

export interface JobCalculation extends RecordMeta {
  id: Id;
  organization_id: Id;
  job_id: Id;
  data: CalculationData;
}

export interface SavedCalculation {
  calculation: JobCalculation;
  totals: CalculationTotals;
}

export interface PdrSettings {
  hourly_rate: Cents;
  labour_unit: LabourUnit;
  aluminium_surcharge_percent: DecimalText;
  adhesive_surcharge_percent: DecimalText;
  consumables_percent: DecimalText;
  rates?: Rates;
}

// ---- Invoicing configuration and drafts

export interface BankAccount {
  account_holder: string;
  iban: string;
  bic: string | null;
  bank_name: string | null;
}

export interface IssuerProfile {
  name: string;
  street: string;
  postal_code: string;
  city: string;
  country_code: string;
  tax_number: string | null;
  vat_id: string | null;
  email: string | null;
  phone: string | null;
  // Both left out of the text when none.
  phone2?: string | null;
  website?: string | null;
  bank: BankAccount | null;
  legal_footer: string | null;
}

export type TaxTreatment = 'taxable' | 'reverse_charge' | 'exempt';

export interface TaxCode {
  code: string;
  label: string;
  rate_percent: DecimalText;
  treatment: TaxTreatment;
  invoice_note: string | null;
}

export interface NumberSeries {
  series: string;
  prefix: string;
  width: number;
  yearly_reset: boolean;
}

export interface InvoicingConfig {
  issuer: IssuerProfile;
  tax_codes: TaxCode[];
  tax_rounding: 'per_tax_code_total' | 'per_line';
  invoice_series: NumberSeries;
  cancellation_series: NumberSeries;
  payment_terms_days: number;
  // Left out of the text when none.
  invoice_text?: string | null;
}

export interface LineTemplate {
  key: string;
  description: string;
  unit: string | null;
  unit_price: Cents;
  tax_code: string | null;
}

export interface LineTemplates {
  items: LineTemplate[];
}

export interface DraftLine {
  description: string;
  quantity: DecimalText;
  unit: string | null;
  unit_price: Cents;
  discount_percent: DecimalText;
  tax_code: string;
}

export interface InvoiceDraftData {
  customer_id: Id;
  job_id: Id | null;
  service_date: IsoDate | null;
  lines: DraftLine[];
  customer_notes: string | null;
  payment_terms_days: number | null;
}

export type DraftStatus = 'open' | 'issued';

// The stored draft, as creating, changing or copying one answers it.
export interface InvoiceDraft extends InvoiceDraftData, RecordMeta {
  id: Id;
  organization_id: Id;
  status: DraftStatus;
  issued_document_id: Id | null;
}

// The draft as it is stored, with its customer's current name and its job's number.
export interface DraftListItem extends InvoiceDraft {
  customer_name: string;
  job_number: string | null;
}

export interface CalculatedLine {
  position: number;
  description: string;
  quantity: DecimalText;
  unit: string | null;
  unit_price: Cents;
  discount_percent: DecimalText;
  net: Cents;
  tax_code: string;
  tax_rate_percent: DecimalText;
}

export interface TaxGroup {
  code: string;
  label: string;
  treatment: TaxTreatment;
  rate_percent: DecimalText;
  net: Cents;
  tax: Cents;
}

export interface DocumentTotals {
  net: Cents;
  tax: Cents;
  gross: Cents;
}

export interface DraftPreview {
  lines: CalculatedLine[];
  tax_groups: TaxGroup[];
  totals: DocumentTotals;
}

// ---- Issued documents, payments and reminders

export type DocumentKind = 'invoice' | 'cancellation';
export type PaymentState = 'open' | 'partially_paid' | 'paid' | 'overpaid' | 'cancelled';
export type PaymentMethod = 'cash' | 'bank_transfer' | 'card_external' | 'other';
export type ReminderLevel = 'reminder' | 'first' | 'second';

export interface DocumentBalance {
  state: PaymentState;
  gross: Cents;
  paid: Cents;
  outstanding: Cents;
}

export interface Recipient {
  customer_id: Id;
  customer_version: number;
  name: string;
  company_name: string | null;
  street: string;
  postal_code: string;
  city: string;
  country_code: string;
  vat_id: string | null;
}

export interface VehicleSnapshot {
  make: string;
  model: string | null;
  registration_number: string | null;
  vin: string | null;
}

export interface CorrectedDocument {
  document_id: Id;
  document_number: string;
  issue_date: IsoDate;
}

export interface DocumentSnapshot {
  schema_version: number;
  kind: DocumentKind;
  document_number: string;
  issue_date: IsoDate;
  service_date: IsoDate;
  due_date: IsoDate | null;
  currency: string;
  issuer: IssuerProfile;
  recipient: Recipient;
  lines: CalculatedLine[];
  tax_groups: TaxGroup[];
  tax_notes: string[];
  totals: DocumentTotals;
  vehicle: VehicleSnapshot | null;
  config_version: number;
  job_number: string | null;
  customer_notes: string | null;
  closing_text?: string;
  corrects: CorrectedDocument | null;
  cancellation_reason: string | null;
}

export interface IssuedDocument {
  id: Id;
  organization_id: Id;
  kind: DocumentKind;
  document_number: string;
  customer_id: Id;
  job_id: Id | null;
  draft_id: Id | null;
  corrects_document_id: Id | null;
  snapshot: DocumentSnapshot;
  snapshot_sha256: string;
  issued_at: Timestamp;
  issued_by: Id;
  device_id: Id;
}

export interface Payment {
  id: Id;
  organization_id: Id;
  document_id: Id;
  // Negative for a reversal.
  amount: Cents;
  method: PaymentMethod;
  received_on: IsoDate;
  reference: string | null;
  note: string | null;
  reverses_payment_id: Id | null;
  recorded_at: Timestamp;
  recorded_by: Id;
  device_id: Id;
}

export interface DocumentDetail {
  document: IssuedDocument;
  balance: DocumentBalance | null;
  payments: Payment[];
  cancelled_by: Id | null;
  integrity_ok: boolean;
}

export interface DocumentListItem {
  id: Id;
  kind: DocumentKind;
  document_number: string;
  issue_date: IsoDate;
  due_date: IsoDate | null;
  customer_name: string;
  job_number: string | null;
  reminder_level: ReminderLevel | null;
  balance: DocumentBalance;
}

export interface PaymentInput {
  document_id: Id;
  amount: Cents;
  method: PaymentMethod;
  received_on: IsoDate;
  reference: string | null;
  note: string | null;
}

export interface ReminderData {
  level: ReminderLevel;
  reminder_date: IsoDate;
  deadline: IsoDate;
  invoice_number: string;
  invoice_date: IsoDate;
  invoice_due_date: IsoDate | null;
  recipient_name: string;
  invoice_gross: Cents;
  paid: Cents;
  outstanding: Cents;
  previous_fees: Cents;
  fee: Cents;
  // The outstanding amount plus every fee so far.
  total: Cents;
  text: string;
}

export interface PaymentReminder extends RecordMeta {
  id: Id;
  organization_id: Id;
  invoice_id: Id;
  job_id: Id | null;
  case_document_id: Id;
  data: ReminderData;
}

export interface ReminderOverview {
  reminders: PaymentReminder[];
  next_level: ReminderLevel | null;
}

export interface ReminderRequest {
  invoice_id: Id;
  level: ReminderLevel;
  reminder_date: IsoDate;
  deadline: IsoDate;
  fee: Cents;
  text: string;
}

export interface LevelSettings {
  text: string;
  fee: Cents;
  deadline_days: number;
}

export type ReminderSettings = Record<ReminderLevel, LevelSettings>;

export interface ReminderSettingsAnswer {
  settings: ReminderSettings;
  defaults: ReminderSettings;
  placeholders: [string, string][];
  version: number | null;
}

// ---- Photos, stored files and case documents

export type CaseDocumentKind =
  | 'estimate'
  | 'repair_order'
  | 'invoice'
  | 'cancellation'
  | 'photo_report'
  | 'acceptance'
  | 'handover'
  | 'reminder'
  | 'upload';

export type GeneratedDocumentKind = 'estimate' | 'repair_order' | 'photo_report' | 'acceptance' | 'handover';

export interface Attachment extends AttachmentDetails, RecordMeta {
  id: Id;
  organization_id: Id;
  job_id: Id;
  kind: 'photo';
  original_name: string;
  sha256: string;
  size_bytes: number;
  media_type: 'image/jpeg' | 'image/png' | 'image/webp';
}

export interface AttachmentDetails {
  panel: Panel | null;
  caption: string | null;
}

export interface PhotoImportRejection {
  name: string;
  code: string;
}

export interface PhotoImportResult {
  added: Attachment[];
  rejected: PhotoImportRejection[];
}

export interface CaseDocument extends RecordMeta {
  id: Id;
  organization_id: Id;
  job_id: Id | null;
  issued_document_id: Id | null;
  kind: CaseDocumentKind;
  title: string;
  file_name: string;
  sha256: string;
  size_bytes: number;
  media_type: 'application/pdf' | 'image/jpeg' | 'image/png' | 'image/webp';
  // How the document came about, as its producer wrote it; the front end does not read it.
  source: unknown;
}

export interface GenerateOptions {
  tax_code: string | null;
  note: string | null;
}

export interface ImageRef {
  sha256: string;
  media_type: 'image/png' | 'image/jpeg' | 'image/webp';
}

export interface DocumentSettings {
  logo: ImageRef | null;
  repair_order_terms: string | null;
  estimate_note: string | null;
}

// ---- E-mail

export interface EmailSettings {
  host: string;
  port: number;
  security: 'start_tls' | 'tls';
  username: string;
  from_address: string;
  from_name: string | null;
  reply_to: string | null;
  bcc_self: boolean;
}

export interface EmailTemplate {
  subject: string;
  body: string;
}

export interface EmailTemplates {
  by_kind: Partial<Record<CaseDocumentKind, EmailTemplate>>;
}

export interface EmailSetup {
  settings: EmailSettings | null;
  version: number | null;
  password_set: boolean;
  templates: EmailTemplates;
  templates_version: number | null;
  // The template in effect for every kind, in the kinds' order.
  effective: [CaseDocumentKind, EmailTemplate][];
  placeholders: [string, string][];
}

export interface DocumentRef {
  id: Id;
  title: string;
  file_name: string;
}

export interface PreparedEmail {
  job_id: Id | null;
  to: string[];
  subject: string;
  body: string;
  attachment: DocumentRef;
  other_documents: DocumentRef[];
}

export interface SendEmailInput {
  job_id: Id | null;
  document_ids: Id[];
  to: string[];
  cc: string[];
  subject: string;
  body: string;
}

export interface SentAttachment {
  document_id: Id;
  file_name: string;
}

export interface EmailMessageData {
  to: string[];
  cc: string[];
  bcc: string[];
  subject: string;
  body: string;
  attachments: SentAttachment[];
  message_id: string | null;
}

export interface EmailMessage extends RecordMeta {
  id: Id;
  organization_id: Id;
  job_id: Id | null;
  data: EmailMessageData;
  sent_at: Timestamp;
}

// ---- Accounting export and statistics

export interface AccountMapping {
  revenue_account_by_tax_code: Record<string, string>;
  receivables_account: string;
  payment_account_by_method: Record<string, string>;
}

export interface ExportRequest {
  period_from: IsoDate;
  period_to: IsoDate;
  include_payments: boolean;
  confirm_reexport: boolean;
}

export interface SourceRef {
  source_type: 'issued_document' | 'payment';
  source_id: Id;
  reference: string;
}

export interface ExportIssue {
  code: string;
  source: SourceRef | null;
  detail: string | null;
}

export interface ValidationReport {
  errors: ExportIssue[];
  warnings: ExportIssue[];
}

export interface TaxCodeTotals {
  tax_code: string;
  tax_rate_percent: DecimalText;
  net: Cents;
  tax: Cents;
  gross: Cents;
}

export interface ReconciliationTotals {
  document_count: number;
  payment_count: number;
  documents_gross: Cents;
  payments_total: Cents;
  by_tax_code: TaxCodeTotals[];
}

export interface PreviousExport {
  id: Id;
  created_at: Timestamp;
  file_name: string;
}

export interface ExportPreview {
  request: ExportRequest;
  row_count: number;
  totals: ReconciliationTotals;
  validation: ValidationReport;
  previous_exports: PreviousExport[];
  file_name: string;
  content_sha256: string;
}

export type CsvColumn =
  | 'record_type'
  | 'document_number'
  | 'document_date'
  | 'service_date'
  | 'due_date'
  | 'customer_id'
  | 'customer_name'
  | 'customer_vat_id'
  | 'job_number'
  | 'description'
  | 'tax_code'
  | 'tax_rate'
  | 'net'
  | 'tax'
  | 'gross'
  | 'currency'
  | 'revenue_account'
  | 'receivables_account'
  | 'payment_date'
  | 'payment_method'
  | 'payment_reference'
  | 'payment_account'
  | 'corrects_document_number'
  | 'source_id';

export interface CsvFormat {
  delimiter: string;
  decimal_separator: string;
  date_format: 'german' | 'iso';
  encoding: 'utf8_bom' | 'utf8';
  columns: CsvColumn[];
}

// The settings an export was built with.
export interface ExportConfiguration {
  csv_format: CsvFormat;
  csv_format_version: number | null;
  account_mapping: AccountMapping | null;
  account_mapping_version: number | null;
}

export interface ExportManifest {
  id: Id;
  organization_id: Id;
  provider: string;
  format_version: number;
  request: ExportRequest;
  configuration: ExportConfiguration;
  configuration_sha256: string;
  validation: ValidationReport;
  totals: ReconciliationTotals;
  row_count: number;
  sources: SourceRef[];
  file_name: string;
  content_sha256: string;
  reexport_of: Id[];
  created_at: Timestamp;
  created_by: Id;
  device_id: Id;
}

export interface DashboardCounts {
  customer_count: number;
  vehicle_count: number;
  job_count: number;
  issued_count: number;
  // [status, number of jobs] for each status that has jobs, in the order of the statuses.
  jobs_by_status: [JobStatus, number][];
  open_draft_count: number;
  // Without a due date first, then by due date.
  open_invoices: OpenInvoice[];
  outstanding_total: Cents;
}

// An invoice with money still open, as the dashboard lists it.
export interface OpenInvoice {
  id: Id;
  document_number: string;
  customer_name: string;
  issue_date: IsoDate;
  due_date: IsoDate | null;
  gross: Cents;
  outstanding: Cents;
  state: PaymentState;
}

export interface LabelNet {
  label: string;
  net: Cents;
}

export interface LabelCount {
  label: string;
  count: number;
}

export interface MonthNet {
  // "YYYY-MM"
  month: string;
  net: Cents;
}

export interface CustomerDamageRow {
  customer: string;
  // One amount per damage type of the matrix, in its order.
  values: Cents[];
}

export interface DamageMatrix {
  damage_types: string[];
  rows: CustomerDamageRow[];
}

export interface CustomerKindSplit {
  individual: Cents;
  business: Cents;
}

export interface PaymentSplit {
  paid: Cents;
  unpaid: Cents;
  unbilled: Cents;
}

export interface StatisticsReport {
  from: IsoDate;
  to: IsoDate;
  total_net: Cents;
  by_customer: LabelNet[];
  vehicles_by_customer: LabelCount[];
  by_month: MonthNet[];
  by_kind: CustomerKindSplit;
  by_damage_type: LabelNet[];
  damage_by_customer: DamageMatrix;
  payment: PaymentSplit;
}
