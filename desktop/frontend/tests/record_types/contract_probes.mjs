// Shows that the contract check (contract_check.mjs) catches what it is there to catch: each probe
// changes a copy of one side, the front end's sources or the back end's contract as record_members
// writes it, the way a member renamed, retyped or added, a key dropped, a command's argument
// renamed or its answer changed would, and expects the check to name that change.
// node contract_probes.mjs <record_members program>.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { checkContract, files, loadFrontEnd } from './contract_check.mjs';

const [program] = process.argv.slice(2);
if (!program) {
  console.error('usage: node contract_probes.mjs <record_members program>');
  process.exit(2);
}
const contract = JSON.parse(execFileSync(program, { encoding: 'utf8', maxBuffer: 64 << 20 }));

// The front end's file with `from` replaced by `to`; the text must be there.
const edited = (file, from, to) => {
  const text = readFileSync(files[file], 'utf8');
  if (!text.includes(from)) throw new Error(`probe text not in ${file}: ${from}`);
  return { [files[file]]: text.replace(from, to) };
};

const copy = () => structuredClone(contract);
const command = (c, name) => c.commands.find((one) => one.name === name);
const renamed = (members, from, to) =>
  Object.fromEntries(Object.entries(members).map(([name, member]) => [name === from ? to : name, member]));

const probes = [
  // The front end changes alone.
  {
    name: 'a member renamed in types.ts',
    front: edited('types', '  customer_name: string;\n  vehicle_label: string | null;', '  customer_label: string;\n  vehicle_label: string | null;'),
    expect: ['JobListItem.customer_name: written by the back end, missing', 'JobListItem.customer_label: declared by the front end, never written'],
  },
  {
    name: 'null dropped from a member',
    front: edited('types', '  vat_id: string | null;\n  notes: string | null;\n}', '  vat_id: string;\n  notes: string | null;\n}'),
    expect: ["CustomerData.vat_id: the back end writes null when there is none (string | null); the front end's type takes no null"],
  },
  {
    name: 'a timestamp declared as a date',
    front: edited('types', '  scheduled_start: Timestamp | null;', '  scheduled_start: IsoDate | null;'),
    expect: ['JobData.scheduled_start: the back end writes Timestamp, the front end declares IsoDate'],
  },
  {
    name: 'a number declared as a text',
    front: edited('types', '  mileage_km: number | null;', '  mileage_km: string | null;'),
    expect: ['VehicleData.mileage_km: the back end writes integer, the front end declares string'],
  },
  {
    name: 'a member added in types.ts',
    front: edited('types', '  role: string | null;', '  role: string | null;\n  title: string;'),
    expect: ['EmployeeData.title: declared by the front end, never written by the back end'],
  },
  {
    name: 'a member always written made optional',
    front: edited('types', '  reverses_payment_id: Id | null;', '  reverses_payment_id?: Id | null;'),
    expect: ['Payment.reverses_payment_id: always written and required when read; not optional'],
  },
  {
    name: 'a key dropped from an enumeration',
    front: edited('types', "  | 'bezahlt'\n  | 'storniert';", "  | 'bezahlt';"),
    expect: ["JobStatus: the keys 'storniert' of JobStatus are missing"],
  },
  {
    name: 'a key added to an inline enumeration',
    front: edited('types', "security: 'start_tls' | 'tls';", "security: 'start_tls' | 'tls' | 'none';"),
    expect: ["EmailSettings.security: 'none' is no key of SmtpSecurity"],
  },
  {
    name: 'a form named otherwise in a member',
    front: edited('types', '  customer: Customer;\n  vehicles: Vehicle[];', '  customer: CustomerData;\n  vehicles: Vehicle[];'),
    expect: ['CustomerDetail.customer: the back end writes the form Customer, the front end declares CustomerData'],
  },
  {
    name: 'an export the back end knows nothing of',
    front: edited('types', 'export type Id = string;', 'export type Id = string;\nexport interface Unheard {\n  a: string;\n}'),
    expect: ['Unheard: exported by types.ts, but no form or enumeration of the back end has its name'],
  },
  {
    name: "a command's argument renamed in api.ts",
    front: edited('api', "call<T.JobListItem[]>('list_jobs', { status }", "call<T.JobListItem[]>('list_jobs', { state: status }"),
    expect: ['api.listJobs (list_jobs): sends {state}, the back end takes {status} in that order'],
  },
  {
    name: "a command's arguments sent in another order",
    front: edited('api', "call<T.Customer>('update_customer', { opId, id, version, data })", "call<T.Customer>('update_customer', { opId, version, id, data })"),
    expect: ['api.updateCustomer (update_customer): sends {opId, version, id, data}, the back end takes {opId, id, version, data} in that order'],
  },
  {
    name: "an argument's type changed in api.ts",
    front: edited('api', "setCustomerArchived: (opId: string, id: Id, version: Version, archived: boolean)", "setCustomerArchived: (opId: string, id: Id, version: Version, archived: string)"),
    expect: ['api.setCustomerArchived (set_customer_archived) archived: the back end takes boolean, the front end declares string'],
  },
  {
    name: 'an answer type changed in api.ts',
    front: edited('api', "call<T.CustomerDetail>('get_customer', { id })", "call<T.Customer>('get_customer', { id })"),
    expect: ['api.getCustomer (get_customer) answer: the back end writes the form CustomerDetail, the front end declares Customer'],
  },
  {
    name: 'a method named otherwise',
    front: edited('api', "  getJob: (id: Id) =>", "  fetchJob: (id: Id) =>"),
    expect: ['api.fetchJob: calls get_job; name it getJob'],
  },
  {
    name: 'a method removed',
    front: edited('api', "  dashboard: () => call<T.DashboardCounts>('dashboard', {}),\n", ''),
    expect: ["api.dashboard: the back end's command dashboard has no method"],
  },
  {
    name: 'a key the back end refuses sent by the page',
    front: edited('api', 'importPhotos: (jobId: Id, panel: T.Panel | null)', "importPhotos: (jobId: Id, panel: T.Panel | 'kofferraum' | null)"),
    expect: ["api.importPhotos (import_photos) panel: 'kofferraum' is no key of Panel"],
  },

  // The back end changes alone.
  {
    name: "a back end's member renamed",
    back: (c) => {
      c.forms.CustomerData.members = renamed(c.forms.CustomerData.members, 'email', 'e_mail');
    },
    expect: ['CustomerData.e_mail: written by the back end, missing', 'CustomerData.email: declared by the front end, never written'],
  },
  {
    name: "a back end's member retyped",
    back: (c) => {
      c.forms.CalculationTotals.members.net_total.shape = 'decimal';
    },
    expect: ['CalculationTotals.net_total: the back end writes DecimalText, the front end declares Cents'],
  },
  {
    name: "a back end's member added",
    back: (c) => {
      c.forms.AuditEntry.members.device = { shape: 'identifier', omitted: false, defaulted: false };
    },
    expect: ['AuditEntry.device: written by the back end, missing'],
  },
  {
    name: "a back end's key added",
    back: (c) => {
      c.enums.JobStatus.push('archiviert');
    },
    expect: ["JobStatus: the keys 'archiviert' of JobStatus are missing"],
  },
  {
    name: "a back end's command added",
    back: (c) => {
      c.commands.push({ name: 'list_tags', pool: false, args: [], answer: { array: 'string' } });
    },
    expect: ["api.listTags: the back end's command list_tags has no method"],
  },
  {
    name: "a back end's argument renamed",
    back: (c) => {
      command(c, 'get_customer').args[0].key = 'customerId';
    },
    expect: ['api.getCustomer (get_customer): sends {id}, the back end takes {customerId} in that order'],
  },
  {
    name: "a back end's answer changed",
    back: (c) => {
      command(c, 'statistics').answer = { form: 'DashboardCounts' };
    },
    expect: ['api.statistics (statistics) answer: the back end writes the form DashboardCounts, the front end declares StatisticsReport'],
  },
  {
    name: "a back end's form the front end lacks",
    back: (c) => {
      c.forms.TagList = { type: 'core::TagList', members: {} };
    },
    expect: ['TagList: the back end\'s form (core::TagList) has no export of its name in types.ts'],
  },
];

const unchanged = loadFrontEnd();
const missed = [];
for (const probe of probes) {
  const c = copy();
  if (probe.back) probe.back(c);
  const { failures } = checkContract(c, probe.front ? loadFrontEnd(probe.front) : unchanged);
  for (const expected of probe.expect) {
    if (!failures.some((failure) => failure.includes(expected))) {
      missed.push(`${probe.name}: expected "${expected}", got:\n      ${failures.join('\n      ') || '(nothing)'}`);
    }
  }
}
if (missed.length) {
  console.error(`the contract check missed:\n  ${missed.join('\n  ')}`);
  process.exit(1);
}
console.log(`${probes.length} changes to one side, each named by the contract check`);
