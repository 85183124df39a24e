// A workshop's year as a data folder, built through the real back end: the harness's standard-input
// mode, one request per line, the same commands the page sends. Seeded, so every build of a scale
// holds the same records (their identifiers, which the back end draws, aside).
//
//   node bench/workspace/generate.mjs --harness build/bin/korvanta-harness --data-dir DIR --scale full|small|N
//   node bench/workspace/generate.mjs --scale full      (the kept fixture: built once, its folder printed)
//
// Scales: "full" is the workshop of 2,000 customers, 5,000 vehicles, 6 employees and 10,000 jobs,
// with about 7,400 invoices of the year, 5,800 payments, 36 cancellations and 50 open drafts; "small"
// is 50; N gives each list N rows (customers and vehicles stop at the full size's share: 2,000 and
// 5,000 per 10,000 jobs), the rest in the full size's proportions.
//
// The records are placed in time through `--now`: the harness is started once for every three days
// of the year, on the middle one, since an invoice is issued only within a day of today. The
// year ends on WORKSPACE_TODAY; a program reading the folder afterwards should be started with
// `--now WORKSPACE_NOW` (and a page given that date) for "today", the year's invoices and what is
// overdue to be as they were built.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import * as T from './texts.mjs';

export const WORKSPACE_TODAY = '2026-12-15';
export const WORKSPACE_NOW = `${WORKSPACE_TODAY}T14:00:00Z`;
const YEAR = Number(WORKSPACE_TODAY.slice(0, 4));
const DAY_MS = 86_400_000;
const YEAR_START_MS = Date.UTC(YEAR, 0, 1);
const TODAY = (Date.parse(WORKSPACE_TODAY) - YEAR_START_MS) / DAY_MS;
// One harness run covers the day of its clock and the days on either side.
const SLOT_DAYS = 3;

const HERE = dirname(fileURLToPath(import.meta.url));
const REPOSITORY = resolve(HERE, '..', '..');
const DEFAULT_HARNESS = join(REPOSITORY, 'build', 'bin', 'korvanta-harness');
const DEFAULT_FIXTURE_ROOT = join(REPOSITORY, 'build', 'bench-fixtures');

// ---- Sizes

const FULL_JOBS = 10_000;
// Final statuses per 10,000 jobs: 3,600 open ("abgerechnet" counts as open), the rest paid or cancelled.
const STATUS_SHARE = {
  anfrage: 250, besichtigung: 200, kalkulation: 250, angebot_erstellt: 300, freigegeben: 200, eingeplant: 350,
  in_bearbeitung: 300, qualitaetskontrolle: 150, abgeschlossen: 250, abgerechnet: 1350, bezahlt: 5500, storniert: 900,
};
const WORKFLOW = ['anfrage', 'besichtigung', 'kalkulation', 'angebot_erstellt', 'freigegeben', 'eingeplant', 'in_bearbeitung', 'qualitaetskontrolle'];

// The row counts of a scale: "full", "small" or a number of rows per list.
export function workspaceSizes(scale) {
  const rows = scale === 'full' ? FULL_JOBS : scale === 'small' ? 50 : Number(scale);
  if (!Number.isInteger(rows) || rows < 12) throw new Error(`a scale is "full", "small" or a whole number from 12: ${scale}`);
  const share = (full) => Math.max(Math.min(rows, full), Math.round((full * rows) / FULL_JOBS));
  const part = (full) => Math.max(1, Math.round((full * rows) / FULL_JOBS));
  return {
    rows,
    customers: share(2000),
    vehicles: share(5000),
    employees: T.EMPLOYEES.length,
    jobs: rows,
    statuses: apportion(STATUS_SHARE, rows),
    openDrafts: part(50),
    cancellations: part(36),
    looseInvoices: part(500),
    paidLooseInvoices: part(200),
    partlyPaid: part(50),
    paidInTwo: part(110),
  };
}

// Whole counts in the given proportions that add up to `total`, each at least one.
function apportion(shares, total) {
  const keys = Object.keys(shares);
  const sum = keys.reduce((s, k) => s + shares[k], 0);
  const exact = keys.map((k) => (shares[k] * total) / sum);
  const counts = exact.map((x) => Math.max(1, Math.floor(x)));
  let left = total - counts.reduce((s, n) => s + n, 0);
  const order = keys.map((_, i) => i).sort((a, b) => exact[b] - Math.floor(exact[b]) - (exact[a] - Math.floor(exact[a])));
  for (let i = 0; left > 0; i = (i + 1) % keys.length, left -= 1) counts[order[i]] += 1;
  for (let i = keys.length - 1; left < 0; i = (i + keys.length - 1) % keys.length) {
    const k = order[i];
    if (counts[k] > 1) {
      counts[k] -= 1;
      left += 1;
    }
  }
  return Object.fromEntries(keys.map((k, i) => [k, counts[i]]));
}

// ---- Seeded choices

class Random {
  constructor(seed) {
    this.state = seed >>> 0;
  }
  // mulberry32: small, fast and the same on every machine.
  next() {
    this.state = (this.state + 0x6d2b79f5) >>> 0;
    let t = this.state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }
  int(low, high) {
    return low + Math.floor(this.next() * (high - low + 1));
  }
  chance(p) {
    return this.next() < p;
  }
  pick(list) {
    return list[Math.floor(this.next() * list.length)];
  }
  digits(n) {
    let text = '';
    for (let i = 0; i < n; i += 1) text += String(this.int(0, 9));
    return text;
  }
  shuffle(list) {
    for (let i = list.length - 1; i > 0; i -= 1) {
      const j = Math.floor(this.next() * (i + 1));
      [list[i], list[j]] = [list[j], list[i]];
    }
    return list;
  }
}

// ---- Days

const isoDate = (day) => new Date(YEAR_START_MS + day * DAY_MS).toISOString().slice(0, 10);
const isWorkday = (day) => day > 0 && new Date(YEAR_START_MS + day * DAY_MS).getUTCDay() !== 0;
const WORKDAYS = Array.from({ length: TODAY + 1 }, (_, d) => d).filter(isWorkday);
// The `i`-th of `n` records spread evenly over the year's workdays.
const spreadDay = (i, n) => WORKDAYS[Math.floor((i * WORKDAYS.length) / n)];
const atOrBefore = (day, limit) => Math.min(day, limit);

const SLOT_COUNT = Math.floor((TODAY + 1) / SLOT_DAYS) + 1;
const slotOf = (day) => SLOT_COUNT - 1 - Math.floor((TODAY + 1 - day) / SLOT_DAYS);
const slotDay = (slot) => TODAY - SLOT_DAYS * (SLOT_COUNT - 1 - slot);

// ---- Texts

function asciiMail(text) {
  return text
    .toLowerCase()
    .replace(/ä/g, 'ae').replace(/ö/g, 'oe').replace(/ü/g, 'ue').replace(/ß/g, 'ss')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/ı/g, 'i')
    .replace(/[^a-z0-9.-]/g, '');
}

function phone(r) {
  return r.chance(0.6) ? `01${r.pick(['51', '52', '57', '60', '62', '70', '71', '72', '76', '79'])} ${r.digits(7)}` : `0${r.int(30, 99)}${r.int(1, 9)} ${r.digits(r.int(5, 7))}`;
}

function customerData(r, index) {
  const [postal_code, city] = r.pick(T.TOWNS);
  const last = r.pick(T.LAST_NAMES);
  const first = r.pick(T.FIRST_NAMES);
  const street = `${r.pick(T.STREETS)} ${r.int(1, 180)}${r.chance(0.1) ? r.pick(['a', 'b', 'c']) : ''}`;
  const business = index % 4 === 3;
  const data = { kind: business ? 'business' : 'individual', street, postal_code, city, country_code: 'DE' };
  if (business) {
    data.company_name = r.pick(T.COMPANY_PATTERNS)(last, city);
    if (r.chance(0.5)) Object.assign(data, { first_name: first, last_name: r.pick(T.LAST_NAMES) });
    if (r.chance(0.7)) data.vat_id = `DE${r.digits(9)}`;
    data.email = `${r.pick(['info', 'buchhaltung', 'fuhrpark', 'service'])}@${asciiMail(last)}-${r.digits(2)}.de`;
  } else {
    Object.assign(data, { first_name: first, last_name: last });
    if (r.chance(0.6)) data.email = `${asciiMail(first)}.${asciiMail(last)}${r.chance(0.3) ? r.digits(2) : ''}@${r.pick(T.MAIL_DOMAINS)}`;
  }
  if (r.chance(0.85)) data.phone = phone(r);
  if (r.chance(0.1)) data.notes = r.pick(T.CUSTOMER_NOTES);
  return data;
}

const VIN_START = {
  Volkswagen: 'WVW', Audi: 'WAU', BMW: 'WBA', 'Mercedes-Benz': 'W1K', Opel: 'W0L', Ford: 'WF0', Škoda: 'TMB',
  Seat: 'VSS', Cupra: 'VSS', Toyota: 'SB1', Hyundai: 'TMA', Kia: 'U5Y', Renault: 'VF1', Peugeot: 'VF3',
  Tesla: 'LRW', Porsche: 'WP0', Volvo: 'YV1', Mazda: 'JMZ', Fiat: 'ZFA', Dacia: 'UU1',
};
const VIN_CHARACTERS = '0123456789ABCDEFGHJKLMNPRSTUVWXYZ';

function vehicleData(r) {
  const [make, models] = r.pick(T.CARS);
  const [model, variants] = r.pick(models);
  const data = { make, model };
  if (r.chance(0.7)) data.variant = r.pick(variants);
  if (r.chance(0.95)) {
    const letters = Array.from({ length: r.int(1, 2) }, () => r.pick('ABCDEFGHJKLMNPRSTUVWXYZ'.split(''))).join('');
    data.registration_number = `${r.pick(T.PLATE_CODES)}-${letters} ${r.int(1, 9999)}${make === 'Tesla' ? 'E' : ''}`;
  }
  if (r.chance(0.85)) {
    let vin = VIN_START[make];
    while (vin.length < 17) vin += VIN_CHARACTERS[r.int(0, VIN_CHARACTERS.length - 1)];
    data.vin = vin;
  }
  if (r.chance(0.9)) data.first_registration = `${r.int(2008, YEAR)}-${String(r.int(1, 12)).padStart(2, '0')}-${String(r.int(1, 28)).padStart(2, '0')}`;
  if (r.chance(0.8)) data.color = r.pick(T.COLORS);
  if (r.chance(0.6)) data.mileage_km = r.int(5, 280) * 1000 + r.int(0, 999);
  if (r.chance(0.05)) data.notes = r.pick(T.VEHICLE_NOTES);
  return data;
}

// Between 40 and 200 characters, of whole phrases: details are added until the text reaches its
// drawn length, the last one left out again where it overshoots and the text is long enough without.
function damageDescription(r, type) {
  const target = r.int(40, 200);
  const parts = [...new Set(Array.from({ length: r.int(1, 3) }, () => r.pick(T.DAMAGE_PARTS)))];
  const pieces = [`${r.pick(T.DAMAGE_OPENINGS[type])}: ${parts.join(', ')}`];
  let length = pieces[0].length;
  while (length < target) {
    pieces.push(`, ${r.pick(T.DAMAGE_DETAILS).replace('{n}', String(r.int(3, 120)))}`);
    length += pieces.at(-1).length;
  }
  if (length > target && pieces.length > 1 && length - pieces.at(-1).length >= 40) pieces.pop();
  const text = pieces.join('');
  return text.length <= 200 ? text : text.slice(0, text.lastIndexOf(' ', 200)).replace(/[,:]$/, '');
}

function invoiceLines(r, type) {
  const count = r.int(1, 5);
  const lines = [];
  for (let i = 0; i < count; i += 1) {
    const [description, unit, quantities, [low, high]] = i === 0 && type === 'Hagelschaden' ? T.INVOICE_LINES[1] : r.pick(T.INVOICE_LINES);
    lines.push({
      description: description.replace('{part}', r.pick(T.DAMAGE_PARTS)),
      quantity: r.pick(quantities),
      unit,
      unit_price: r.int(low / 100, high / 100) * 100,
      discount_percent: r.chance(0.08) ? r.pick(['5', '10', '15']) : '0',
      tax_code: 'S19',
    });
  }
  return lines;
}

// ---- The plan: every record with the days on which things happen to it

// A value that arrives later: the identifier of a record created in this or an earlier run.
function later() {
  let resolveIt;
  const promise = new Promise((r) => {
    resolveIt = r;
  });
  return { promise, resolve: resolveIt };
}

let opCounter = 0;
const nextOpId = () => `0190f7a1-0000-7000-8000-${(opCounter += 1).toString(16).padStart(12, '0')}`;

// A record's requests in order, each on its day; `run(harness)` sends one and keeps what it answered.
class Chain {
  constructor() {
    this.steps = [];
  }
  at(day, run) {
    const last = this.steps.at(-1);
    this.steps.push({ day: Math.max(day, last ? last.day : day), slot: 0, run, opId: nextOpId() });
    return this;
  }
}

function plan(sizes, seed) {
  const r = new Random(seed);
  opCounter = 0;
  const chains = [];
  const tally = { statusChanges: 0, invoices: 0, cancellations: 0, payments: 0, openDrafts: 0 };

  const employees = T.EMPLOYEES.slice(0, sizes.employees).map(([first_name, last_name, role], i) => {
    const employee = { id: later(), data: { first_name, last_name, role, phone: phone(r) } };
    if (i < 5) employee.data.email = `${asciiMail(first_name)}.${asciiMail(last_name)}@dellenwerk-sued.de`;
    chains.push(new Chain().at(0, async (h, opId) => employee.id.resolve((await h.call('create_employee', { opId, data: employee.data })).id)));
    return employee;
  });
  // The technicians take most of the work, the master some, the office none.
  const technicians = [employees[0], employees[1], employees[1], employees[2], employees[2], employees[3], employees[3], employees[4]].filter(Boolean);

  const customers = Array.from({ length: sizes.customers }, (_, i) => {
    const customer = { day: spreadDay(i, sizes.customers), id: later(), data: customerData(r, i), used: false };
    chains.push(new Chain().at(customer.day, async (h, opId) => customer.id.resolve((await h.call('create_customer', { opId, data: customer.data })).id)));
    return customer;
  });
  const businesses = customers.filter((c) => c.data.kind === 'business');
  const createdBy = (list, day) => {
    let low = 0;
    let high = list.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (list[mid].day <= day) low = mid + 1;
      else high = mid;
    }
    return low;
  };
  // A new record mostly brings its own new owner; some owners come back, fleets most of all.
  const chooseFrom = (list, day, cursor) => {
    const available = Math.max(1, createdBy(list, day));
    while (cursor.next < available && list[cursor.next].used) cursor.next += 1;
    if (cursor.next < available && r.chance(0.6)) return list[cursor.next];
    return list[r.int(0, available - 1)];
  };

  const customerCursor = { next: 0 };
  const vehicles = Array.from({ length: sizes.vehicles }, (_, i) => {
    const day = spreadDay(i, sizes.vehicles);
    const fleet = businesses.slice(0, Math.max(1, createdBy(businesses, day)));
    const owner = r.chance(0.25) && fleet[0].day <= day ? r.pick(fleet) : chooseFrom(customers, day, customerCursor);
    owner.used = true;
    const vehicle = { day: Math.max(day, owner.day), id: later(), owner, data: vehicleData(r), used: false };
    const withOwner = r.chance(0.96);
    chains.push(new Chain().at(vehicle.day, async (h, opId) => {
      const data = withOwner ? { customer_id: await owner.id.promise, ...vehicle.data } : vehicle.data;
      vehicle.id.resolve((await h.call('create_vehicle', { opId, data })).id);
    }));
    if (!withOwner) vehicle.owner = null;
    return vehicle;
  });

  // Each job's final status: the youngest are still in the workflow, then those done but not
  // billed, then the billed ones; a quarter of the billed wait long (overdue), cancellations come
  // at any age.
  const jobDays = Array.from({ length: sizes.jobs }, (_, i) => spreadDay(i, sizes.jobs));
  const finals = new Array(sizes.jobs);
  const order = r.shuffle(Array.from({ length: sizes.jobs }, (_, i) => i));
  const cancelled = new Set(order.slice(0, sizes.statuses.storniert));
  for (const i of cancelled) finals[i] = 'storniert';
  const byAge = Array.from({ length: sizes.jobs }, (_, i) => sizes.jobs - 1 - i).filter((i) => !cancelled.has(i));
  let at = 0;
  const openJobs = byAge.slice(0, WORKFLOW.reduce((s, k) => s + sizes.statuses[k], 0));
  // Youngest first in workflow order, with some jitter.
  const jittered = openJobs.map((job, rank) => ({ job, key: rank + r.next() * openJobs.length * 0.15 })).sort((a, b) => a.key - b.key);
  for (const status of WORKFLOW) {
    for (let n = 0; n < sizes.statuses[status]; n += 1) finals[jittered[at++].job] = status;
  }
  const rest = byAge.slice(at);
  rest.slice(0, sizes.statuses.abgeschlossen).forEach((i) => (finals[i] = 'abgeschlossen'));
  const billed = rest.slice(sizes.statuses.abgeschlossen);
  billed.forEach((i, n) => (finals[i] = n < sizes.statuses.abgerechnet ? 'abgerechnet' : 'bezahlt'));
  const paid = billed.filter((i) => finals[i] === 'bezahlt');
  for (const i of billed.filter((j) => finals[j] === 'abgerechnet')) {
    if (paid.length > 0 && r.chance(0.25)) {
      const swap = paid.splice(r.int(0, paid.length - 1), 1)[0];
      finals[swap] = 'abgerechnet';
      finals[i] = 'bezahlt';
      paid.push(i);
    }
  }
  const draftJobs = new Set(r.shuffle(rest.slice(0, sizes.statuses.abgeschlossen)).slice(0, sizes.openDrafts));
  const cancellingJobs = new Set(r.shuffle(billed.filter((i) => jobDays[i] < TODAY - 30)).slice(0, sizes.cancellations));
  const twoPayments = new Set(r.shuffle(billed.filter((i) => finals[i] === 'bezahlt' && !cancellingJobs.has(i))).slice(0, sizes.paidInTwo));
  const partPayments = new Set(r.shuffle(billed.filter((i) => finals[i] === 'abgerechnet')).slice(0, sizes.partlyPaid));

  // Issues an invoice from a new draft on `day`, then pays it as `payments` say ([day, share]).
  const invoice = (chain, day, customer, job, lines, serviceDay, payments) => {
    const draft = { id: null, version: 0 };
    const document = { id: null, number: null, gross: 0 };
    tally.invoices += 1;
    chain.at(day, async (h, opId) => {
      const data = { customer_id: await customer.id.promise, job_id: job ? job.id : null, service_date: isoDate(serviceDay), lines };
      const answer = await h.call('create_draft', { opId, data });
      Object.assign(draft, { id: answer.id, version: answer.version });
    });
    chain.at(day, async (h, opId) => {
      const answer = await h.call('issue_invoice', { opId, draftId: draft.id, version: draft.version, issueDate: isoDate(day) });
      Object.assign(document, { id: answer.id, number: answer.document_number, gross: answer.snapshot.totals.gross });
    });
    let paidSoFar = 0;
    payments.forEach(([payDay, share], n) => {
      tally.payments += 1;
      const method = r.chance(0.7) ? 'bank_transfer' : r.pick(['cash', 'cash', 'card_external', 'other']);
      chain.at(payDay, async (h, opId) => {
        const amount = n === payments.length - 1 && share === 1 ? document.gross - paidSoFar : Math.round(document.gross * share);
        paidSoFar += amount;
        const input = { document_id: document.id, amount, method, received_on: isoDate(payDay), reference: method === 'bank_transfer' ? document.number : null, note: null };
        await h.call('record_payment', { opId, input });
      });
    });
    return document;
  };

  const vehicleCursor = { next: 0 };
  for (let i = 0; i < sizes.jobs; i += 1) {
    const final = finals[i];
    const vehicle = r.chance(0.97) ? chooseFrom(vehicles, jobDays[i], vehicleCursor) : null;
    if (vehicle) vehicle.used = true;
    const customer = vehicle?.owner ?? customers[r.int(0, Math.max(1, createdBy(customers, jobDays[i])) - 1)];
    // Never before its customer or vehicle, whose identifiers it waits for.
    const created = Math.max(jobDays[i], customer.day, vehicle ? vehicle.day : 0);
    const type = r.chance(0.45) ? 'Hagelschaden' : r.pick(T.DAMAGE_TYPES);
    const done = final === 'abgeschlossen' || final === 'abgerechnet' || final === 'bezahlt';
    const data = { damage_type: type, damage_description: damageDescription(r, type) };
    if (r.chance(0.3)) data.internal_notes = r.pick(T.INTERNAL_NOTES);
    if ((type === 'Hagelschaden' || type === 'Unfallschaden') && r.chance(0.7)) {
      Object.assign(data, {
        insurance_company: r.pick(T.INSURERS),
        insurance_policy_number: `${r.pick(['KV', 'VS', 'P'])}-${r.digits(9)}`,
        claim_number: `${r.pick(['SN', 'S', 'SCH'])}-${YEAR}-${r.digits(7)}`,
        deductible: r.pick([15000, 30000, 50000, null]),
      });
    }
    if (r.chance(0.1)) data.custom_reference = `Fuhrpark-Nr. ${r.int(100, 9999)}`;

    // The path through the workflow up to the final status.
    let path;
    if (done) {
      path = r.chance(0.15) ? [] : ['kalkulation', 'angebot_erstellt', 'freigegeben', ...(r.chance(0.6) ? ['eingeplant'] : []), 'in_bearbeitung', ...(r.chance(0.5) ? ['qualitaetskontrolle'] : [])];
      if (path.length > 0 && r.chance(0.4)) path.unshift('besichtigung');
      path.push('abgeschlossen');
    } else if (final === 'storniert') {
      path = [...WORKFLOW.slice(1, 1 + r.int(0, 4)), 'storniert'];
    } else {
      const full = WORKFLOW.slice(1).filter((s) => s === final || !['besichtigung', 'eingeplant', 'qualitaetskontrolle'].includes(s) || r.chance(0.5));
      path = full.slice(0, full.indexOf(final) + 1);
    }
    const planned = path.includes('eingeplant') || path.includes('in_bearbeitung') || done;
    const completion = done ? atOrBefore(created + (type === 'Hagelschaden' ? r.int(4, 30) : r.int(1, 14)), TODAY) : null;
    if (planned && r.chance(0.9)) data.assigned_employee_id = r.pick(technicians);
    if (planned) {
      const start = final === 'eingeplant' ? TODAY + r.int(1, 21) : Math.min(completion ?? TODAY, created + r.int(1, 7));
      data.scheduled_start = `${isoDate(start)}T${String(r.int(7, 15)).padStart(2, '0')}:${r.pick(['00', '30'])}:00Z`;
      if (r.chance(0.5)) Object.assign(data, { repair_start: isoDate(start), repair_end: isoDate(start + r.int(0, 5)), repair_location: r.pick(T.REPAIR_LOCATIONS) });
    }

    const job = { id: null, version: 0 };
    const chain = new Chain();
    chains.push(chain);
    chain.at(created, async (h, opId) => {
      const args = { customer_id: await customer.id.promise, ...data };
      if (vehicle) args.vehicle_id = await vehicle.id.promise;
      if (data.assigned_employee_id) args.assigned_employee_id = await data.assigned_employee_id.id.promise;
      const answer = await h.call('create_job', { opId, data: args });
      Object.assign(job, { id: answer.id, version: answer.version });
    });
    const lastDay = completion ?? (final === 'storniert' ? atOrBefore(created + r.int(0, 30), TODAY) : atOrBefore(created + r.int(0, 20), TODAY));
    path.forEach((to, n) => {
      tally.statusChanges += 1;
      chain.at(created + Math.round(((lastDay - created) * (n + 1)) / path.length), async (h, opId) => {
        const answer = await h.call('change_job_status', { opId, id: job.id, version: job.version, to });
        job.version = answer.version;
      });
    });

    if (draftJobs.has(i)) {
      tally.openDrafts += 1;
      const lines = invoiceLines(r, type);
      chain.at(r.int(completion, TODAY), async (h, opId) => {
        const data = { customer_id: await customer.id.promise, job_id: job.id, service_date: isoDate(completion), lines };
        await h.call('create_draft', { opId, data });
      });
    }
    if (final !== 'abgerechnet' && final !== 'bezahlt') continue;
    const lines = invoiceLines(r, type);
    let issued = atOrBefore(completion + r.int(0, 3), TODAY);
    let paidOn = atOrBefore(issued + r.int(1, 35), TODAY);
    if (cancellingJobs.has(i)) {
      // Cancelled and issued again, corrected, a few days later; paid after that.
      const first = invoice(chain, issued, customer, job, invoiceLines(r, type), completion, []);
      issued = atOrBefore(issued + r.int(0, 10), TODAY);
      paidOn = Math.max(paidOn, issued);
      tally.cancellations += 1;
      const reason = r.pick(T.CANCELLATION_REASONS);
      chain.at(issued, async (h, opId) => {
        await h.call('cancel_invoice', { opId, id: first.id, issueDate: isoDate(issued), reason });
      });
    }
    let payments = [];
    if (final === 'bezahlt') payments = twoPayments.has(i) ? [[Math.max(issued, paidOn - r.int(1, 14)), 0.5], [paidOn, 1]] : [[paidOn, 1]];
    else if (partPayments.has(i)) payments = [[r.int(issued, TODAY), 0.3]];
    invoice(chain, issued, customer, job, lines, completion, payments);
  }

  // Invoices without a job: a quick repair at the counter, a fleet's flat charge.
  for (let n = 0; n < sizes.looseInvoices; n += 1) {
    const day = spreadDay(n, sizes.looseInvoices);
    const customer = customers[r.int(0, Math.max(1, createdBy(customers, day)) - 1)];
    const chain = new Chain();
    chains.push(chain);
    const payments = n < sizes.paidLooseInvoices ? [[atOrBefore(day + r.int(0, 20), TODAY), 1]] : [];
    invoice(chain, Math.max(day, customer.day), customer, null, invoiceLines(r, r.pick(T.DAMAGE_TYPES)), Math.max(day, customer.day), payments);
  }

  for (const chain of chains) for (const step of chain.steps) step.slot = slotOf(step.day);
  return { chains, tally };
}

// ---- The harness, one run per slot

class HarnessRun {
  constructor(binary, dataDir, now) {
    this.pending = [];
    this.failure = null;
    this.stderr = [];
    this.requests = 0;
    this.child = spawn(binary, ['--data-dir', dataDir, '--now', now], {
      stdio: ['pipe', 'pipe', 'pipe'],
      // The workshop's zone; local dates are the same as UTC's at the clock's hours.
      env: { ...process.env, TZ: 'Europe/Berlin', XDG_CACHE_HOME: join(tmpdir(), 'korvanta-workspace-cache') },
    });
    createInterface({ input: this.child.stderr }).on('line', (line) => {
      this.stderr.push(line);
      if (this.stderr.length > 20) this.stderr.shift();
    });
    createInterface({ input: this.child.stdout, crlfDelay: Infinity }).on('line', (line) => {
      const waiter = this.pending.shift();
      if (!waiter) return;
      let value;
      try {
        value = JSON.parse(line);
      } catch {
        waiter.reject(new Error(`${waiter.command}: the harness answered no JSON: ${line.slice(0, 300)}`));
        return;
      }
      if (Object.hasOwn(value, 'ok')) waiter.resolve(value.ok);
      else waiter.reject(new Error(`${waiter.command} refused: ${JSON.stringify(value.error)} (arguments ${JSON.stringify(waiter.args).slice(0, 600)})`));
    });
    this.exited = new Promise((resolveExit) => {
      this.child.once('exit', (code, signal) => {
        const reason = new Error(`the harness ended (${code ?? signal}) with requests unanswered: ${this.stderr.join(' | ')}`);
        for (const waiter of this.pending.splice(0)) waiter.reject(reason);
        resolveExit(code);
      });
    });
    this.child.once('error', (error) => {
      this.failure = error;
    });
    this.child.stdin.on('error', () => {});
  }

  call(command, args) {
    if (this.failure) return Promise.reject(this.failure);
    this.requests += 1;
    return new Promise((resolveCall, reject) => {
      this.pending.push({ command, args, resolve: resolveCall, reject });
      this.child.stdin.write(`${JSON.stringify({ command, args })}\n`);
    });
  }

  async close() {
    this.child.stdin.end();
    const code = await this.exited;
    if (code !== 0) throw new Error(`the harness ended with ${code}: ${this.stderr.join(' | ')}`);
  }

  kill() {
    this.child.kill('SIGKILL');
  }
}

const INVOICING_CONFIG = {
  issuer: {
    name: 'Dellenwerk Süd GmbH', street: 'Carl-Zeiss-Ring 14', postal_code: '85737', city: 'Ismaning', country_code: 'DE',
    tax_number: '143/123/12345', vat_id: 'DE298765432', email: 'rechnung@dellenwerk-sued.de', phone: '089 4567890',
    bank: { account_holder: 'Dellenwerk Süd GmbH', iban: 'DE02120300000000202051', bic: 'BYLADEM1001', bank_name: 'Deutsche Kreditbank' },
    legal_footer: 'Geschäftsführer: Markus Leitner · Amtsgericht München HRB 234567',
  },
  tax_codes: [{ code: 'S19', label: 'USt 19 %', rate_percent: '19', treatment: 'taxable', invoice_note: null }],
  tax_rounding: 'per_tax_code_total',
  invoice_series: { series: 'invoice', prefix: 'RE-', width: 5, yearly_reset: true },
  cancellation_series: { series: 'cancellation', prefix: 'ST-', width: 5, yearly_reset: true },
  payment_terms_days: 14,
};

async function runSlotSteps(chain, slot, harness, cursor) {
  while (cursor.index < chain.steps.length && chain.steps[cursor.index].slot === slot) {
    const step = chain.steps[cursor.index];
    cursor.index += 1;
    await step.run(harness, step.opId);
  }
}

// What the folder holds, read back through the commands.
async function census(harness) {
  const [jobs, customers, vehicles, employees, documents, drafts] = await Promise.all([
    harness.call('list_jobs', { status: null }),
    harness.call('list_customers', { search: '', includeArchived: false }),
    harness.call('list_vehicles', { customerId: null, search: '' }),
    harness.call('list_employees', { search: '', includeArchived: false }),
    harness.call('list_documents', { from: `${YEAR}-01-01`, to: `${YEAR}-12-31` }),
    harness.call('list_drafts', {}),
  ]);
  const statuses = {};
  for (const job of jobs) statuses[job.status] = (statuses[job.status] ?? 0) + 1;
  return {
    customers: customers.length,
    vehicles: vehicles.length,
    employees: employees.length,
    jobs: jobs.length,
    openJobs: jobs.filter((job) => job.status !== 'bezahlt' && job.status !== 'storniert').length,
    statuses,
    invoices: documents.filter((d) => d.kind === 'invoice').length,
    cancellations: documents.filter((d) => d.kind === 'cancellation').length,
    openDrafts: drafts.filter((d) => d.status === 'open').length,
  };
}

// Builds the workspace of `scale` into `dataDir` (which must not hold a database yet) and answers
// what it holds, with the time it took.
export async function buildWorkspace({ harness = DEFAULT_HARNESS, dataDir, scale = 'full', seed = 61, log = () => {} }) {
  if (existsSync(join(dataDir, 'korvanta.db'))) throw new Error(`${dataDir} holds a database already`);
  const started = performance.now();
  const sizes = workspaceSizes(scale);
  const { chains, tally } = plan(sizes, seed);
  const cursors = chains.map(() => ({ index: 0 }));
  const bySlot = Array.from({ length: SLOT_COUNT }, () => []);
  chains.forEach((chain, n) => {
    for (const slot of new Set(chain.steps.map((s) => s.slot))) bySlot[slot].push(n);
  });
  let requests = 0;
  const first = bySlot.findIndex((list) => list.length > 0);
  for (let slot = first; slot < SLOT_COUNT; slot += 1) {
    if (bySlot[slot].length === 0) continue;
    const run = new HarnessRun(harness, dataDir, `${isoDate(slotDay(slot))}T10:00:00Z`);
    try {
      if (slot === first) {
        await run.call('initialize_workspace', { input: { organization_name: 'Dellenwerk Süd GmbH', owner_display_name: 'Markus Leitner', device_name: 'Werkstatt-PC' } });
        await run.call('update_invoicing_config', { opId: '0190f7a1-0000-7000-8000-ffffffffffff', expectedVersion: null, config: INVOICING_CONFIG });
      }
      await Promise.all(bySlot[slot].map((n) => runSlotSteps(chains[n], slot, run, cursors[n])));
      await run.close();
    } catch (error) {
      run.kill();
      throw error;
    }
    requests += run.requests;
    if (slot % 10 === 0 || slot === SLOT_COUNT - 1) {
      log(`${isoDate(slotDay(slot))}: ${requests} requests, ${((performance.now() - started) / 1000).toFixed(0)} s`);
    }
  }
  const check = new HarnessRun(harness, dataDir, WORKSPACE_NOW);
  let held;
  try {
    held = await census(check);
    await check.close();
  } catch (error) {
    check.kill();
    throw error;
  }
  return {
    scale: String(scale),
    seed,
    today: WORKSPACE_TODAY,
    now: WORKSPACE_NOW,
    ...held,
    payments: tally.payments,
    statusChanges: tally.statusChanges,
    requests,
    harnessRuns: bySlot.filter((list) => list.length > 0).length,
    databaseBytes: statSync(join(dataDir, 'korvanta.db')).size,
    seconds: Math.round((performance.now() - started) / 100) / 10,
  };
}

// ---- The kept fixture

// The hash of what decides the records: these two files and the scale.
export function generatorKey(scale) {
  const hash = createHash('sha256');
  for (const file of ['generate.mjs', 'texts.mjs']) hash.update(readFileSync(join(HERE, file)));
  hash.update(`\0${scale}`);
  return hash.digest('hex').slice(0, 16);
}

// The data folder of `scale` under `root`, built the first time and whenever the generator changed
// (an older build of the same scale is removed); answers its folder and what it holds. The folder
// is to be read from a copy (copyWorkspace): a start migrates and writes its log.
export async function workspaceFixture({ harness = DEFAULT_HARNESS, scale = 'full', root, log = () => {} } = {}) {
  root ??= DEFAULT_FIXTURE_ROOT;
  const name = `workspace-${scale}`;
  const folder = join(root, `${name}-${generatorKey(scale)}`);
  const manifest = join(folder, 'manifest.json');
  if (existsSync(manifest)) return { dataDir: join(folder, 'data'), summary: JSON.parse(readFileSync(manifest, 'utf8')) };
  mkdirSync(root, { recursive: true });
  for (const entry of readdirSync(root)) {
    if (entry.startsWith(`${name}-`) && !join(root, entry).startsWith(folder)) rmSync(join(root, entry), { recursive: true, force: true });
  }
  // Built in memory where there is a memory file system: the back end syncs every write, which on
  // a disk costs more than the writes themselves.
  const scratchRoot = existsSync('/dev/shm') ? '/dev/shm' : tmpdir();
  const scratch = join(scratchRoot, `korvanta-${name}-${process.pid}`);
  rmSync(scratch, { recursive: true, force: true });
  try {
    log(`building the ${scale} workspace in ${scratch}`);
    const summary = await buildWorkspace({ harness, dataDir: join(scratch, 'data'), scale, log });
    writeFileSync(join(scratch, 'manifest.json'), `${JSON.stringify(summary, null, 2)}\n`);
    const partial = `${folder}.partial-${process.pid}`;
    cpSync(scratch, partial, { recursive: true });
    try {
      renameSync(partial, folder);
    } catch (error) {
      // Another run built the same fixture meanwhile: its folder serves.
      rmSync(partial, { recursive: true, force: true });
      if (!existsSync(manifest)) throw error;
    }
    return { dataDir: join(folder, 'data'), summary };
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// A copy of a fixture's data folder to run a program on.
export function copyWorkspace(dataDir, target) {
  rmSync(target, { recursive: true, force: true });
  cpSync(dataDir, target, { recursive: true });
  rmSync(join(target, 'korvanta.lock'), { force: true });
  return target;
}

// ---- Command line

function option(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : undefined;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const harness = resolve(option('--harness') ?? DEFAULT_HARNESS);
  const scale = option('--scale') ?? 'full';
  const dataDir = option('--data-dir');
  const log = (line) => console.error(line);
  try {
    workspaceSizes(scale);
    const result = dataDir
      ? { dataDir: resolve(dataDir), summary: await buildWorkspace({ harness, dataDir: resolve(dataDir), scale, log }) }
      : await workspaceFixture({ harness, scale, root: resolve(option('--fixture-root') ?? DEFAULT_FIXTURE_ROOT), log });
    console.error(JSON.stringify(result.summary, null, 2));
    console.log(result.dataDir);
  } catch (error) {
    console.error(error.message ?? error);
    process.exitCode = 1;
  }
}
