import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '@/api/api';
import { callCommand, newOpId } from '@/api/client';
import { CommandError, IpcRejection, isCommandError } from '@/api/command_error';
import { commandsPending, invoke } from '@/api/transport';

interface Sent {
  url: string;
  init: RequestInit;
}

let sent: Sent[];
let answer: () => Response;

beforeEach(() => {
  sent = [];
  answer = () => new Response('null', { status: 200, headers: { 'Content-Type': 'application/json' } });
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    sent.push({ url, init });
    return answer();
  });
});

afterEach(() => vi.unstubAllGlobals());

function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

async function rejection(promise: Promise<unknown>): Promise<CommandError> {
  try {
    await promise;
  } catch (error) {
    return error as CommandError;
  }
  throw new Error('the call resolved');
}

describe('transport', () => {
  it('posts the argument object as JSON to /ipc/<command> on the own origin', async () => {
    answer = () => json(200, { state: 'ready' });
    await expect(callCommand('app_status')).resolves.toEqual({ state: 'ready' });
    expect(sent).toHaveLength(1);
    expect(sent[0]!.url).toBe('/ipc/app_status');
    expect(sent[0]!.init.method).toBe('POST');
    expect(new Headers(sent[0]!.init.headers).get('Content-Type')).toBe('application/json');
    expect(JSON.parse(String(sent[0]!.init.body))).toEqual({});
  });

  it('asks for packed answers and reads one as the text it packs', async () => {
    const text = JSON.stringify([{ customer_name: 'Jürgen Weiß', vehicle_label: 'Škoda Octavia' }]);
    const packed = new Blob([text]).stream().pipeThrough(new CompressionStream('gzip'));
    answer = () =>
      new Response(packed, {
        status: 200,
        headers: { 'Content-Type': 'application/json', 'X-Korvanta-Content-Encoding': 'gzip' },
      });
    await expect(invoke('list_jobs', {})).resolves.toEqual(JSON.parse(text));
    expect(new Headers(sent[0]!.init.headers).get('X-Korvanta-Accept-Encoding')).toBe('gzip');
  });

  it('hands byte answers over as a buffer', async () => {
    answer = () =>
      new Response(new Uint8Array([1, 2, 255]), {
        status: 200,
        headers: { 'Content-Type': 'application/octet-stream' },
      });
    const bytes = await api.photoImage('p1');
    expect(bytes).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(bytes)]).toEqual([1, 2, 255]);
  });

  it.each([
    ['a command error object', json(400, { kind: 'rule', code: 'job_frozen', message: 'frozen', fields: [] }), 'rule', 'job_frozen', 'frozen'],
    ['a dispatcher text', json(400, 'unknown command: nope'), 'internal', 'internal', 'unknown command: nope'],
    ['a body that is no JSON', new Response('not json', { status: 400 }), 'internal', 'internal', 'not json'],
    ['another status', new Response('refused', { status: 403 }), 'internal', 'internal', 'IPC app_status: HTTP 403 refused'],
  ])('turns %s into a CommandError', async (_name, response, kind, code, message) => {
    answer = () => response;
    const error = await rejection(callCommand('app_status'));
    expect(error).toBeInstanceOf(CommandError);
    expect(error).toMatchObject({ kind, code, message });
  });

  it.each([
    ['a command error object', json(400, { kind: 'rule', code: 'job_frozen', message: 'frozen' }), { kind: 'rule', code: 'job_frozen', message: 'frozen' }],
    ['a dispatcher text', json(400, 'unknown command: nope'), 'unknown command: nope'],
    ['another status', new Response('', { status: 500 }), 'IPC app_status: HTTP 500'],
  ])('rejects %s as an Error carrying the value', async (_name, response, value) => {
    answer = () => response;
    const failure = await invoke('app_status', {}).then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(IpcRejection);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as IpcRejection).rejection).toEqual(value);
  });

  it('turns a failing fetch into an internal error with its text', async () => {
    vi.stubGlobal('fetch', async () => {
      throw new TypeError('Load failed');
    });
    const error = await rejection(api.appStatus());
    expect(error).toMatchObject({ kind: 'internal', code: 'internal', message: 'TypeError: Load failed' });
  });
});

describe('callCommand rejections', () => {
  it.each([
    [{ kind: 'rule', code: 'invoice_has_payments', message: 'has payments' }, 'rule', 'invoice_has_payments', 'has payments', []],
    [
      { kind: 'validation', code: 'validation_failed', message: 'bad', fields: [{ field: 'vin', code: 'invalid' }] },
      'validation',
      'validation_failed',
      'bad',
      [{ field: 'vin', code: 'invalid' }],
    ],
    ['plain text', 'internal', 'internal', 'plain text', []],
    [null, 'internal', 'internal', 'null', []],
    [{ kind: 'rule' }, 'internal', 'internal', '[object Object]', []],
    [{ kind: 'timeout', code: 'slow', message: 'took long' }, 'internal', 'slow', 'took long', []],
  ])('%j becomes %s/%s', async (value, kind, code, message, fields) => {
    answer = () => json(400, value);
    const error = await rejection(callCommand('any'));
    expect(error).toBeInstanceOf(CommandError);
    expect(error).toBeInstanceOf(Error);
    expect({ kind: error.kind, code: error.code, message: error.message, fields: error.fields }).toEqual({
      kind,
      code,
      message,
      fields,
    });
  });

  it('keeps the standard error name, so reports describe it as "Error"', () => {
    expect(new CommandError({ kind: 'rule', code: 'y', message: 'z' }).name).toBe('Error');
  });

  it('recognises command errors by kind and code alone', () => {
    expect(isCommandError({ kind: null, code: undefined })).toBe(true);
    expect(isCommandError({ code: 'x' })).toBe(false);
    expect(isCommandError(null)).toBe(false);
    expect(isCommandError('kind code')).toBe(false);
  });
});

// Every command with its argument keys in parameter order.
const COMMANDS: [string, string, string[]][] = [
  ['appStatus', 'app_status', []],
  ['initializeWorkspace', 'initialize_workspace', ['input']],
  ['recoverRestore', 'recover_restore', []],
  ['dashboard', 'dashboard', []],
  ['statistics', 'statistics', ['from', 'to']],
  ['statisticsReport', 'statistics_report', ['from', 'to']],
  ['listCustomers', 'list_customers', ['search', 'includeArchived']],
  ['getCustomer', 'get_customer', ['id']],
  ['createCustomer', 'create_customer', ['opId', 'data']],
  ['updateCustomer', 'update_customer', ['opId', 'id', 'version', 'data']],
  ['setCustomerArchived', 'set_customer_archived', ['opId', 'id', 'version', 'archived']],
  ['listEmployees', 'list_employees', ['search', 'includeArchived']],
  ['createEmployee', 'create_employee', ['opId', 'data']],
  ['updateEmployee', 'update_employee', ['opId', 'id', 'version', 'data']],
  ['setEmployeeArchived', 'set_employee_archived', ['opId', 'id', 'version', 'archived']],
  ['listVehicles', 'list_vehicles', ['customerId', 'search']],
  ['getVehicle', 'get_vehicle', ['id']],
  ['createVehicle', 'create_vehicle', ['opId', 'data']],
  ['updateVehicle', 'update_vehicle', ['opId', 'id', 'version', 'data']],
  ['setVehicleArchived', 'set_vehicle_archived', ['opId', 'id', 'version', 'archived']],
  ['listJobs', 'list_jobs', ['status']],
  ['getJob', 'get_job', ['id']],
  ['calendarJobs', 'calendar_jobs', ['from', 'to']],
  ['createJob', 'create_job', ['opId', 'data']],
  ['updateJobDetails', 'update_job_details', ['opId', 'id', 'version', 'data']],
  ['changeJobStatus', 'change_job_status', ['opId', 'id', 'version', 'to']],
  ['auditTrail', 'audit_trail', ['entityType', 'entityId']],
  ['getCase', 'get_case', ['id']],
  ['previewCalculation', 'preview_calculation', ['data']],
  ['saveCalculation', 'save_calculation', ['opId', 'jobId', 'expectedVersion', 'data']],
  ['createDraftFromCalculation', 'create_draft_from_calculation', ['opId', 'jobId', 'taxCode']],
  ['listPhotos', 'list_photos', ['jobId', 'includeArchived']],
  ['importPhotos', 'import_photos', ['jobId', 'panel']],
  ['photoThumbnail', 'photo_thumbnail', ['id', 'size']],
  ['photoImage', 'photo_image', ['id']],
  ['updatePhoto', 'update_photo', ['opId', 'id', 'version', 'details']],
  ['setPhotoArchived', 'set_photo_archived', ['opId', 'id', 'version', 'archived']],
  ['savePhoto', 'save_photo', ['id']],
  ['listCaseDocuments', 'list_case_documents', ['jobId', 'includeArchived']],
  ['generateCaseDocument', 'generate_case_document', ['opId', 'jobId', 'kind', 'options']],
  ['issuedDocumentPdf', 'issued_document_pdf', ['id']],
  ['uploadCaseDocument', 'upload_case_document', ['jobId']],
  ['openCaseDocument', 'open_case_document', ['id']],
  ['saveCaseDocument', 'save_case_document', ['id']],
  ['setCaseDocumentArchived', 'set_case_document_archived', ['opId', 'id', 'version', 'archived']],
  ['getDocumentSettings', 'get_document_settings', []],
  ['updateDocumentSettings', 'update_document_settings', ['opId', 'expectedVersion', 'settings']],
  ['chooseLogo', 'choose_logo', []],
  ['storedImage', 'stored_image', ['sha256']],
  ['installStarterCatalog', 'install_starter_catalog', ['opId']],
  ['getPdrSettings', 'get_pdr_settings', []],
  ['updatePdrSettings', 'update_pdr_settings', ['opId', 'expectedVersion', 'settings']],
  ['getWorkCatalog', 'get_work_catalog', []],
  ['updateWorkCatalog', 'update_work_catalog', ['opId', 'expectedVersion', 'catalog']],
  ['getInvoicingConfig', 'get_invoicing_config', []],
  ['updateInvoicingConfig', 'update_invoicing_config', ['opId', 'expectedVersion', 'config']],
  ['listDrafts', 'list_drafts', []],
  ['getDraft', 'get_draft', ['id']],
  ['createDraft', 'create_draft', ['opId', 'data']],
  ['updateDraft', 'update_draft', ['opId', 'id', 'version', 'data']],
  ['discardDraft', 'discard_draft', ['opId', 'id', 'version']],
  ['previewDraft', 'preview_draft', ['lines']],
  ['issueInvoice', 'issue_invoice', ['opId', 'draftId', 'version', 'issueDate']],
  ['getReminderSettings', 'get_reminder_settings', []],
  ['updateReminderSettings', 'update_reminder_settings', ['opId', 'expectedVersion', 'settings']],
  ['invoiceReminders', 'invoice_reminders', ['id']],
  ['previewPaymentReminder', 'preview_payment_reminder', ['request']],
  ['issuePaymentReminder', 'issue_payment_reminder', ['opId', 'request']],
  ['listDocuments', 'list_documents', ['from', 'to']],
  ['getDocument', 'get_document', ['id']],
  ['cancelInvoice', 'cancel_invoice', ['opId', 'id', 'issueDate', 'reason']],
  ['copyDocumentToDraft', 'copy_document_to_draft', ['opId', 'id']],
  ['recordPayment', 'record_payment', ['opId', 'input']],
  ['reversePayment', 'reverse_payment', ['opId', 'paymentId', 'reversedOn', 'reason']],
  ['previewExport', 'preview_export', ['request']],
  ['executeExport', 'execute_export', ['opId', 'request']],
  ['exportHistory', 'export_history', []],
  ['saveExport', 'save_export', ['id']],
  ['getAccountMapping', 'get_account_mapping', []],
  ['updateAccountMapping', 'update_account_mapping', ['opId', 'expectedVersion', 'mapping']],
  ['createBackup', 'create_backup', []],
  ['chooseBackupForRestore', 'choose_backup_for_restore', []],
  ['confirmRestore', 'confirm_restore', []],
  ['cancelRestore', 'cancel_restore', []],
  ['exportAllData', 'export_all_data', []],
  ['updateStatus', 'update_status', []],
  ['checkForUpdate', 'check_for_update', []],
  ['installUpdate', 'install_update', []],
  ['openLogFolder', 'open_log_folder', []],
  ['logFrontendError', 'log_frontend_error', ['message']],
  ['openThirdPartyNotices', 'open_third_party_notices', []],
  ['getLineTemplates', 'get_line_templates', []],
  ['updateLineTemplates', 'update_line_templates', ['opId', 'expectedVersion', 'templates']],
  ['getEmailSetup', 'get_email_setup', []],
  ['updateEmailSettings', 'update_email_settings', ['opId', 'expectedVersion', 'settings', 'password']],
  ['updateEmailTemplates', 'update_email_templates', ['opId', 'expectedVersion', 'templates']],
  ['sendTestEmail', 'send_test_email', ['to']],
  ['prepareEmail', 'prepare_email', ['documentId']],
  ['sendEmail', 'send_email', ['opId', 'input']],
  ['listSentEmails', 'list_sent_emails', ['jobId']],
];

const WRAPPED: Record<string, string> = { updateLineTemplates: 'items', updateEmailTemplates: 'by_kind' };

describe('api', () => {
  it('has exactly the 100 commands', () => {
    expect(COMMANDS).toHaveLength(100);
    expect(Object.keys(api).sort()).toEqual(COMMANDS.map(([method]) => method).sort());
  });

  it.each(COMMANDS)('%s invokes %s with its keys in parameter order', async (method, command, keys) => {
    const values = keys.map((key) => `value of ${key}`);
    const call = api[method as keyof typeof api] as (...args: unknown[]) => Promise<unknown>;
    await call(...values);
    const expected: Record<string, unknown> = {};
    keys.forEach((key, index) => {
      const wrap = key === 'templates' ? WRAPPED[method] : undefined;
      expected[key] = wrap ? { [wrap]: values[index] } : values[index];
    });
    expect(sent.at(-1)!.url).toBe(`/ipc/${command}`);
    expect(JSON.parse(String(sent.at(-1)!.init.body))).toEqual(expected);
  });

  it.each(['listCustomers', 'listEmployees'] as const)('%s leaves includeArchived false unless asked', async (method) => {
    await api[method]('Mü');
    expect(JSON.parse(String(sent.at(-1)!.init.body))).toEqual({ search: 'Mü', includeArchived: false });
    await api[method]('Mü', true);
    expect(JSON.parse(String(sent.at(-1)!.init.body))).toEqual({ search: 'Mü', includeArchived: true });
  });

  it('wraps line templates as items and e-mail templates as by_kind', async () => {
    const items = [{ key: 'k', description: 'Politur', unit: null, unit_price: 100, tax_code: null }];
    await api.updateLineTemplates('op', 3, items);
    expect(JSON.parse(String(sent.at(-1)!.init.body))).toEqual({ opId: 'op', expectedVersion: 3, templates: { items } });
    const byKind = { invoice: { subject: 'Rechnung {nummer}', body: 'Hallo' } };
    await api.updateEmailTemplates('op', 3, byKind);
    expect(JSON.parse(String(sent.at(-1)!.init.body))).toEqual({
      opId: 'op',
      expectedVersion: 3,
      templates: { by_kind: byKind },
    });
  });
});

describe('newOpId', () => {
  it('draws distinct version 4 UUIDs in lower-case text form', () => {
    const ids = new Set(Array.from({ length: 200 }, () => newOpId()));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('draws version 4 UUIDs from random bytes where randomUUID is missing', () => {
    const randomUUID = crypto.randomUUID;
    Object.defineProperty(crypto, 'randomUUID', { value: undefined, configurable: true });
    try {
      expect(newOpId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    } finally {
      Object.defineProperty(crypto, 'randomUUID', { value: randomUUID, configurable: true });
    }
  });
});

describe('answers in pieces', () => {
  const encoder = new TextEncoder();
  // A long list: its texts beyond ASCII and with the list's own punctuation in them.
  const items = Array.from({ length: 2000 }, (_, i) => ({ id: `j${i}`, customer_name: 'Jürgen Weiß 🚗', note: `"},{"x":[${i}]` }));
  const text = JSON.stringify(items);
  const bytes = encoder.encode(text);

  // A body that hands out its bytes when the test says so.
  function heldBody() {
    let controller!: ReadableStreamDefaultController<Uint8Array>;
    const stream = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c) });
    return { stream, send: (part: Uint8Array) => controller.enqueue(part), close: () => controller.close() };
  }

  function pieced(body: BodyInit, headers: Record<string, string> = {}): Response {
    return new Response(body, { status: 200, headers: { 'Content-Type': 'application/json', 'X-Korvanta-Pieces': 'yes', ...headers } });
  }

  // Bytes cut into parts of an odd size, so that some parts end inside a character.
  function parts(all: Uint8Array, size = 4099): Uint8Array[] {
    const out: Uint8Array[] = [];
    for (let at = 0; at < all.length; at += size) out.push(all.slice(at, at + size));
    return out;
  }

  const gzip = async (all: Uint8Array<ArrayBuffer>) => new Uint8Array(await new Response(new Blob([all]).stream().pipeThrough(new CompressionStream('gzip'))).arrayBuffer());
  const accepted = (i: number) => new Headers(sent[i]!.init.headers).get('X-Korvanta-Accept-Pieces');
  const until = async (holds: () => boolean) => {
    for (let i = 0; i < 1000 && !holds(); i++) await new Promise((resolve) => setTimeout(resolve, 1));
  };

  it.each([
    ['as they are', false],
    ['packed', true],
  ])('hands over the rows complete in the first part while the rest is on its way (%s)', async (_name, packed) => {
    const body = heldBody();
    answer = () => pieced(body.stream, packed ? { 'X-Korvanta-Content-Encoding': 'gzip' } : {});
    const heads: unknown[][] = [];
    let done = false;
    const whole = invoke('list_jobs', { status: null }, (head) => heads.push(head)).then((value) => {
      done = true;
      return value;
    });
    const all = parts(packed ? await gzip(bytes) : bytes);
    const half = Math.ceil(all.length / 2);
    for (const part of all.slice(0, half)) body.send(part);
    await until(() => heads.length > 0);
    expect(heads).toHaveLength(1);
    const head = heads[0]!;
    expect(head.length).toBeGreaterThan(0);
    expect(head.length).toBeLessThan(items.length);
    expect(head).toEqual(items.slice(0, head.length));
    expect(done).toBe(false);
    expect(commandsPending()).toBe(true);
    for (const part of all.slice(half)) body.send(part);
    body.close();
    await expect(whole).resolves.toEqual(items);
    expect(heads).toHaveLength(1);
    expect(commandsPending()).toBe(false);
    expect(sent).toHaveLength(1);
    expect(accepted(0)).toBe('yes');
  });

  it('lets the page draw the head before it reads on, though the rest is already in', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    // No slice of reading runs out of time, however slow the machine: only the head asks for a frame.
    const now = vi.spyOn(performance, 'now').mockReturnValue(0);
    try {
      const body = heldBody();
      answer = () => pieced(body.stream);
      const heads: unknown[][] = [];
      let done = false;
      const whole = invoke('list_jobs', { status: null }, (head) => heads.push(head)).then((value) => {
        done = true;
        return value;
      });
      for (const part of parts(bytes)) body.send(part);
      body.close();
      await until(() => heads.length > 0);
      expect(frames).toHaveLength(1);
      expect(done).toBe(false);
      for (const frame of frames.splice(0)) frame(0);
      for (let i = 0; i < 1000 && !done; i++) {
        for (const frame of frames.splice(0)) frame(0);
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
      await expect(whole).resolves.toEqual(items);
    } finally {
      now.mockRestore();
      vi.unstubAllGlobals();
    }
  });

  it('gives no head of an answer that is in whole at once, nor of one shorter than the head', async () => {
    for (const answerText of [text, JSON.stringify(items.slice(0, 10))]) {
      answer = () => pieced(answerText);
      const heads: unknown[][] = [];
      await expect(invoke('list_jobs', {}, (head) => heads.push(head))).resolves.toEqual(JSON.parse(answerText));
      expect(heads).toEqual([]);
    }
  });

  it.each([
    ['as they are', async () => pieced(new Blob([bytes.slice(0, 100_000)]))],
    ['packed', async () => {
      const packed = await gzip(bytes);
      return pieced(new Blob([packed.slice(0, packed.length / 2)]), { 'X-Korvanta-Content-Encoding': 'gzip' });
    }],
    // The unpacked text whole, but not its packing's end.
    ['packed, its trailer missing', async () => {
      const packed = await gzip(bytes);
      return pieced(new Blob([packed.slice(0, -4)]), { 'X-Korvanta-Content-Encoding': 'gzip' });
    }],
  ])('asks once more, for an answer in one piece, when one in pieces ends early (%s)', async (_name, cut) => {
    const first = await cut();
    const answers = [first, json(200, items)];
    answer = () => answers.shift()!;
    await expect(invoke('list_jobs', { status: 'anfrage' }, () => {})).resolves.toEqual(items);
    expect(sent).toHaveLength(2);
    expect(sent.map((one) => [one.url, one.init.body])).toEqual([
      ['/ipc/list_jobs', '{"status":"anfrage"}'],
      ['/ipc/list_jobs', '{"status":"anfrage"}'],
    ]);
    expect([accepted(0), accepted(1)]).toEqual(['yes', null]);
    expect(new Headers(sent[1]!.init.headers).get('X-Korvanta-Accept-Encoding')).toBe('gzip');
  });

  it('takes the rejection of the second asking as the outcome', async () => {
    const answers = [pieced(text.slice(0, 1000)), json(400, { kind: 'rule', code: 'workspace_locked', message: 'locked' })];
    answer = () => answers.shift()!;
    const error = await rejection(callCommand('list_jobs', { status: null }));
    expect(error).toMatchObject({ kind: 'rule', code: 'workspace_locked' });
    expect(sent).toHaveLength(2);
  });

  it('asks only once when a body not said to come in pieces is no JSON', async () => {
    answer = () => new Response(text.slice(0, 1000), { status: 200, headers: { 'Content-Type': 'application/json' } });
    const error = await rejection(callCommand('list_jobs', { status: null }));
    expect(error).toMatchObject({ kind: 'internal' });
    expect(sent).toHaveLength(1);
  });
});
