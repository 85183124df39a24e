// One method per back-end command. The method name is the command in lower camel case, its
// parameters are the command's argument values in key order, and the argument object maps each
// camelCase key to its parameter.
import { callCommand } from './client';
import type * as T from './types';

type Id = T.Id;
type Version = number;
type Setting<K extends string, V> = T.Setting<K, V>;
type StoredSetting<K extends string, V> = T.StoredSetting<K, V>;
// Takes the first rows of a long list while the rest is on its way; the answer is the whole list.
type Head<Item> = (items: Item[]) => void;

const call = callCommand;

export const api = {
  // Application and figures
  appStatus: () => call<T.AppStatus>('app_status', {}),
  initializeWorkspace: (input: T.InitInput) => call<T.WorkspaceInfo>('initialize_workspace', { input }),
  recoverRestore: () => call<string>('recover_restore', {}),
  dashboard: () => call<T.DashboardCounts>('dashboard', {}),
  statistics: (from: T.IsoDate, to: T.IsoDate) => call<T.StatisticsReport>('statistics', { from, to }),
  statisticsReport: (from: T.IsoDate, to: T.IsoDate) => call<string | null>('statistics_report', { from, to }),

  // Customers
  listCustomers: (search: string, includeArchived = false, head?: Head<T.Customer>) =>
    call<T.Customer[]>('list_customers', { search, includeArchived }, head),
  getCustomer: (id: Id) => call<T.CustomerDetail>('get_customer', { id }),
  createCustomer: (opId: string, data: T.CustomerData) => call<T.Customer>('create_customer', { opId, data }),
  updateCustomer: (opId: string, id: Id, version: Version, data: T.CustomerData) =>
    call<T.Customer>('update_customer', { opId, id, version, data }),
  setCustomerArchived: (opId: string, id: Id, version: Version, archived: boolean) =>
    call<T.Customer>('set_customer_archived', { opId, id, version, archived }),

  // Employees
  listEmployees: (search: string, includeArchived = false) =>
    call<T.Employee[]>('list_employees', { search, includeArchived }),
  createEmployee: (opId: string, data: T.EmployeeData) => call<T.Employee>('create_employee', { opId, data }),
  updateEmployee: (opId: string, id: Id, version: Version, data: T.EmployeeData) =>
    call<T.Employee>('update_employee', { opId, id, version, data }),
  setEmployeeArchived: (opId: string, id: Id, version: Version, archived: boolean) =>
    call<T.Employee>('set_employee_archived', { opId, id, version, archived }),

  // Vehicles
  listVehicles: (customerId: Id | null, search: string, head?: Head<T.VehicleListItem>) =>
    call<T.VehicleListItem[]>('list_vehicles', { customerId, search }, head),
  getVehicle: (id: Id) => call<T.VehicleDetail>('get_vehicle', { id }),
  createVehicle: (opId: string, data: T.VehicleData) => call<T.Vehicle>('create_vehicle', { opId, data }),
  updateVehicle: (opId: string, id: Id, version: Version, data: T.VehicleData) =>
    call<T.Vehicle>('update_vehicle', { opId, id, version, data }),
  setVehicleArchived: (opId: string, id: Id, version: Version, archived: boolean) =>
    call<T.Vehicle>('set_vehicle_archived', { opId, id, version, archived }),

  // Jobs
  listJobs: (status: T.JobStatus | null, head?: Head<T.JobListItem>) =>
    call<T.JobListItem[]>('list_jobs', { status }, head),
  getJob: (id: Id) => call<T.JobListItem>('get_job', { id }),
  calendarJobs: (from: T.IsoDate, to: T.IsoDate) => call<T.JobListItem[]>('calendar_jobs', { from, to }),
  createJob: (opId: string, data: T.JobData) => call<T.Job>('create_job', { opId, data }),
  updateJobDetails: (opId: string, id: Id, version: Version, data: T.JobData) =>
    call<T.Job>('update_job_details', { opId, id, version, data }),
  changeJobStatus: (opId: string, id: Id, version: Version, to: T.JobStatus) =>
    call<T.Job>('change_job_status', { opId, id, version, to }),
  auditTrail: (entityType: string, entityId: Id) => call<T.AuditEntry[]>('audit_trail', { entityType, entityId }),

  // Case and calculation
  getCase: (id: Id) => call<T.CaseRecord>('get_case', { id }),
  previewCalculation: (data: T.CalculationData) => call<T.CalculationTotals>('preview_calculation', { data }),
  saveCalculation: (opId: string, jobId: Id, expectedVersion: Version | null, data: T.CalculationData) =>
    call<T.SavedCalculation>('save_calculation', { opId, jobId, expectedVersion, data }),
  createDraftFromCalculation: (opId: string, jobId: Id, taxCode: string) =>
    call<T.InvoiceDraft>('create_draft_from_calculation', { opId, jobId, taxCode }),

  // Photos
  listPhotos: (jobId: Id, includeArchived: boolean) => call<T.Attachment[]>('list_photos', { jobId, includeArchived }),
  importPhotos: (jobId: Id, panel: T.Panel | null) => call<T.PhotoImportResult>('import_photos', { jobId, panel }),
  photoThumbnail: (id: Id, size: number) => call<ArrayBuffer>('photo_thumbnail', { id, size }),
  photoImage: (id: Id) => call<ArrayBuffer>('photo_image', { id }),
  updatePhoto: (opId: string, id: Id, version: Version, details: T.AttachmentDetails) =>
    call<T.Attachment>('update_photo', { opId, id, version, details }),
  setPhotoArchived: (opId: string, id: Id, version: Version, archived: boolean) =>
    call<T.Attachment>('set_photo_archived', { opId, id, version, archived }),
  savePhoto: (id: Id) => call<string | null>('save_photo', { id }),

  // Case documents
  listCaseDocuments: (jobId: Id, includeArchived: boolean) =>
    call<T.CaseDocument[]>('list_case_documents', { jobId, includeArchived }),
  generateCaseDocument: (opId: string, jobId: Id, kind: T.GeneratedDocumentKind, options: T.GenerateOptions) =>
    call<T.CaseDocument>('generate_case_document', { opId, jobId, kind, options }),
  issuedDocumentPdf: (id: Id) => call<T.CaseDocument>('issued_document_pdf', { id }),
  uploadCaseDocument: (jobId: Id) => call<T.CaseDocument | null>('upload_case_document', { jobId }),
  openCaseDocument: (id: Id) => call<null>('open_case_document', { id }),
  saveCaseDocument: (id: Id) => call<string | null>('save_case_document', { id }),
  setCaseDocumentArchived: (opId: string, id: Id, version: Version, archived: boolean) =>
    call<T.CaseDocument>('set_case_document_archived', { opId, id, version, archived }),

  // Document settings and stored images
  getDocumentSettings: () => call<Setting<'settings', T.DocumentSettings>>('get_document_settings', {}),
  updateDocumentSettings: (opId: string, expectedVersion: Version | null, settings: T.DocumentSettings) =>
    call<Version>('update_document_settings', { opId, expectedVersion, settings }),
  chooseLogo: () => call<T.ImageRef | null>('choose_logo', {}),
  storedImage: (sha256: string) => call<ArrayBuffer>('stored_image', { sha256 }),

  // PDR settings and work catalog
  installStarterCatalog: (opId: string) =>
    call<Setting<'value', T.WorkCatalog>>('install_starter_catalog', { opId }),
  getPdrSettings: () => call<Setting<'value', T.PdrSettings>>('get_pdr_settings', {}),
  updatePdrSettings: (opId: string, expectedVersion: Version | null, settings: T.PdrSettings) =>
    call<Version>('update_pdr_settings', { opId, expectedVersion, settings }),
  getWorkCatalog: () => call<Setting<'value', T.WorkCatalog>>('get_work_catalog', {}),
  updateWorkCatalog: (opId: string, expectedVersion: Version | null, catalog: T.WorkCatalog) =>
    call<Version>('update_work_catalog', { opId, expectedVersion, catalog }),

  // Invoicing and drafts
  getInvoicingConfig: () => call<StoredSetting<'config', T.InvoicingConfig> | null>('get_invoicing_config', {}),
  updateInvoicingConfig: (opId: string, expectedVersion: Version | null, config: T.InvoicingConfig) =>
    call<Version>('update_invoicing_config', { opId, expectedVersion, config }),
  listDrafts: () => call<T.DraftListItem[]>('list_drafts', {}),
  getDraft: (id: Id) => call<T.DraftListItem>('get_draft', { id }),
  createDraft: (opId: string, data: T.InvoiceDraftData) => call<T.InvoiceDraft>('create_draft', { opId, data }),
  updateDraft: (opId: string, id: Id, version: Version, data: T.InvoiceDraftData) =>
    call<T.InvoiceDraft>('update_draft', { opId, id, version, data }),
  discardDraft: (opId: string, id: Id, version: Version) => call<null>('discard_draft', { opId, id, version }),
  previewDraft: (lines: T.DraftLine[]) => call<T.DraftPreview>('preview_draft', { lines }),
  issueInvoice: (opId: string, draftId: Id, version: Version, issueDate: T.IsoDate) =>
    call<T.IssuedDocument>('issue_invoice', { opId, draftId, version, issueDate }),

  // Payment reminders
  getReminderSettings: () => call<T.ReminderSettingsAnswer>('get_reminder_settings', {}),
  updateReminderSettings: (opId: string, expectedVersion: Version | null, settings: T.ReminderSettings) =>
    call<Version>('update_reminder_settings', { opId, expectedVersion, settings }),
  invoiceReminders: (id: Id) => call<T.ReminderOverview>('invoice_reminders', { id }),
  previewPaymentReminder: (request: T.ReminderRequest) =>
    call<T.ReminderData>('preview_payment_reminder', { request }),
  issuePaymentReminder: (opId: string, request: T.ReminderRequest) =>
    call<T.PaymentReminder>('issue_payment_reminder', { opId, request }),

  // Issued documents and payments
  listDocuments: (from: T.IsoDate, to: T.IsoDate, head?: Head<T.DocumentListItem>) =>
    call<T.DocumentListItem[]>('list_documents', { from, to }, head),
  getDocument: (id: Id) => call<T.DocumentDetail>('get_document', { id }),
  cancelInvoice: (opId: string, id: Id, issueDate: T.IsoDate, reason: string) =>
    call<T.IssuedDocument>('cancel_invoice', { opId, id, issueDate, reason }),
  copyDocumentToDraft: (opId: string, id: Id) => call<T.InvoiceDraft>('copy_document_to_draft', { opId, id }),
  recordPayment: (opId: string, input: T.PaymentInput) => call<T.Payment>('record_payment', { opId, input }),
  reversePayment: (opId: string, paymentId: Id, reversedOn: T.IsoDate, reason: string) =>
    call<T.Payment>('reverse_payment', { opId, paymentId, reversedOn, reason }),

  // Accounting export
  previewExport: (request: T.ExportRequest) => call<T.ExportPreview>('preview_export', { request }),
  executeExport: (opId: string, request: T.ExportRequest) => call<T.ExportManifest>('execute_export', { opId, request }),
  exportHistory: () => call<T.ExportManifest[]>('export_history', {}),
  saveExport: (id: Id) => call<string | null>('save_export', { id }),
  getAccountMapping: () => call<StoredSetting<'mapping', T.AccountMapping> | null>('get_account_mapping', {}),
  updateAccountMapping: (opId: string, expectedVersion: Version | null, mapping: T.AccountMapping) =>
    call<Version>('update_account_mapping', { opId, expectedVersion, mapping }),

  // Backup, restore and export of all data
  createBackup: () => call<T.BackupInfo | null>('create_backup', {}),
  chooseBackupForRestore: () => call<T.BackupInfo | null>('choose_backup_for_restore', {}),
  confirmRestore: () => call<T.RestoreConfirmation>('confirm_restore', {}),
  cancelRestore: () => call<null>('cancel_restore', {}),
  exportAllData: () => call<string | null>('export_all_data', {}),

  // Updates and diagnostics
  updateStatus: () => call<T.UpdateStatus>('update_status', {}),
  checkForUpdate: () => call<T.UpdateInfo | null>('check_for_update', {}),
  // A real installation ends the program; only a refusal, or a stand-in installer, answers.
  installUpdate: () => call<null>('install_update', {}),
  openLogFolder: () => call<null>('open_log_folder', {}),
  logFrontendError: (message: string) => call<null>('log_frontend_error', { message }),
  openThirdPartyNotices: () => call<null>('open_third_party_notices', {}),

  // Line templates and e-mail
  getLineTemplates: () => call<Setting<'templates', T.LineTemplates>>('get_line_templates', {}),
  updateLineTemplates: (opId: string, expectedVersion: Version | null, items: T.LineTemplate[]) =>
    call<Version>('update_line_templates', { opId, expectedVersion, templates: { items } }),
  getEmailSetup: () => call<T.EmailSetup>('get_email_setup', {}),
  updateEmailSettings: (opId: string, expectedVersion: Version | null, settings: T.EmailSettings, password: string | null) =>
    call<Version>('update_email_settings', { opId, expectedVersion, settings, password }),
  updateEmailTemplates: (
    opId: string,
    expectedVersion: Version | null,
    byKind: Partial<Record<T.CaseDocumentKind, T.EmailTemplate>>,
  ) => call<Version>('update_email_templates', { opId, expectedVersion, templates: { by_kind: byKind } }),
  sendTestEmail: (to: string) => call<null>('send_test_email', { to }),
  prepareEmail: (documentId: Id) => call<T.PreparedEmail>('prepare_email', { documentId }),
  sendEmail: (opId: string, input: T.SendEmailInput) => call<T.EmailMessage>('send_email', { opId, input }),
  listSentEmails: (jobId: Id) => call<T.EmailMessage[]>('list_sent_emails', { jobId }),
};

export type Api = typeof api;
