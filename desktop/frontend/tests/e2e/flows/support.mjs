// Small helpers the view flows share. Every flow runs in German unless it switches.
import { randomUUID } from 'node:crypto';

// The dialog that is showing (closed dialogs stay in the page, empty).
export const openDialog = (page) => page.locator('dialog[open]');

// Waits for a toast not waited for before, so that a second save showing the same text as the
// first is not taken as done while the first one's toast still stands. Found and marked in one
// step in the page: a toast that goes in between cannot leave the wait hanging. A step that waits
// on a peer passes a longer { timeout }.
export async function toast(page, text, { timeout } = {}) {
  try {
    await page.waitForFunction(
      (wanted) => {
        const found = [...document.querySelectorAll('.toast:not([data-seen])')].find((element) =>
          element.textContent.replace(/\s+/g, ' ').includes(wanted),
        );
        if (found) found.dataset.seen = '';
        return found !== undefined;
      },
      text,
      { timeout },
    );
  } catch (error) {
    // What the page said instead is what the failure needs to show.
    const shown = await page.locator('.toast, [role=alert]').allInnerTexts().catch(() => []);
    throw new Error(`no toast "${text}"; showing: ${JSON.stringify(shown)} (${error.message.split('\n')[0]})`);
  }
}

// The local date key of a date, as the page computes it (the browser runs in the same zone).
export function dateKey(date) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export async function goTo(page, origin, path) {
  await page.goto(`${origin}/#${path}`);
}

export function routeOf(page) {
  return decodeURIComponent(new URL(page.url()).hash.slice(1));
}

export async function waitForRoute(page, pattern) {
  await page.waitForFunction(
    (source) => new RegExp(source).test(decodeURIComponent(window.location.hash.slice(1))),
    pattern.source,
  );
}

// A command sent from the page itself, as the views send theirs.
export function ipc(page, command, args = {}) {
  return page.evaluate(
    async ([name, body]) => {
      const response = await fetch(`/ipc/${name}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
      const text = await response.text();
      if (response.status !== 200) throw new Error(`${name}: ${response.status} ${text}`);
      return text === '' ? null : JSON.parse(text);
    },
    [command, args],
  );
}

// A new job of the customer created through /ipc/: what is given, every other field empty.
export function createJob(page, customerId, given = {}) {
  const data = { customer_id: customerId };
  for (const field of [
    'vehicle_id',
    'damage_description',
    'internal_notes',
    'scheduled_start',
    'assigned_actor_id',
    'assigned_employee_id',
    'damage_type',
    'insurance_company',
    'insurance_policy_number',
    'claim_number',
    'deductible',
    'custom_reference',
    'repair_start',
    'repair_end',
    'repair_location',
  ]) {
    data[field] = null;
  }
  return ipc(page, 'create_job', { opId: randomUUID(), data: { ...data, ...given } });
}

// A business customer with an address fit for invoices and nothing else, created through /ipc/.
export function createBusinessCustomer(page, { name, street, postalCode, city }) {
  return ipc(page, 'create_customer', {
    opId: randomUUID(),
    data: {
      kind: 'business',
      company_name: name,
      first_name: null,
      last_name: null,
      street,
      postal_code: postalCode,
      city,
      country_code: 'DE',
      email: null,
      phone: null,
      vat_id: null,
      notes: null,
    },
  });
}

// The answer the next file dialog gets (see the harness's dialog queue), queued from the page so
// that it carries the page's token: a path, an array of paths, or null for a cancel.
export function answerDialog(page, answer) {
  return page.evaluate(async (body) => {
    const response = await fetch('/harness/dialog', { method: 'POST', body: JSON.stringify(body) });
    if (response.status !== 200) throw new Error(`dialog answer: ${response.status} ${await response.text()}`);
  }, answer);
}

// An amount of cents as the page writes money: 1.234,56 €, negative with the sign U+2212.
export function money(cents) {
  const euros = String(Math.trunc(Math.abs(cents) / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const rest = String(Math.abs(cents) % 100).padStart(2, '0');
  return `${cents < 0 ? '\u2212' : ''}${euros},${rest} €`;
}
