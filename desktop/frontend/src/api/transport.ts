// The page side of the IPC bridge. The shell answers POST /ipc/<command> on the page's own origin:
// 200 with application/json (the result), 200 with application/octet-stream (byte results), or
// 400 with a JSON body (the rejection value: a command error object, or a text from the dispatcher).
// A long JSON result comes packed (gzip, said by X-Korvanta-Content-Encoding) when the request
// says the page can unpack it: the window hands an answer to the page in small pieces, each with
// a cost of its own, so a packed answer arrives in a fraction of the time (packed_answer.hpp).
// Anything else is a failure of the bridge itself. Every rejection is an IpcRejection carrying the
// value, so a caller always meets an Error with a stack.
import { IpcRejection } from './command_error';

export type IpcResult = unknown;

async function readRejection(response: Response): Promise<unknown> {
  const body = await response.text();
  try {
    return JSON.parse(body);
  } catch {
    return body;
  }
}

const ACCEPT_PACKED = 'X-Korvanta-Accept-Encoding';
const PACKED = 'X-Korvanta-Content-Encoding';

async function readAnswer(response: Response): Promise<string> {
  if (response.headers.get(PACKED) !== 'gzip' || response.body === null) return await response.text();
  return await new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).text();
}

// Commands on their way, so that the page can wait until what a click set off has been answered
// (and drawn) before it decides where the focus goes.
let pending = 0;
let settledWaiters: (() => void)[] = [];

export function commandsPending(): boolean {
  return pending > 0;
}

export function commandsSettled(): Promise<void> {
  if (pending === 0) return Promise.resolve();
  return new Promise((resolve) => settledWaiters.push(resolve));
}

export async function invoke(command: string, args: Record<string, unknown>): Promise<IpcResult> {
  pending += 1;
  try {
    return await send(command, args);
  } finally {
    pending -= 1;
    if (pending === 0) {
      const waiters = settledWaiters;
      settledWaiters = [];
      for (const resolve of waiters) resolve();
    }
  }
}

async function send(command: string, args: Record<string, unknown>): Promise<IpcResult> {
  const response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', [ACCEPT_PACKED]: 'gzip' },
    body: JSON.stringify(args),
  });
  if (response.status === 400) throw new IpcRejection(await readRejection(response));
  if (response.status !== 200) {
    const body = await response.text();
    throw new IpcRejection(`IPC ${command}: HTTP ${response.status}${body ? ` ${body}` : ''}`);
  }
  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/octet-stream')) return await response.arrayBuffer();
  const body = await readAnswer(response);
  return body === '' ? null : JSON.parse(body);
}

// Events from the back end (such as "update-progress") arrive as DOM events on the window: the
// shell runs window.dispatchEvent(new CustomEvent('korvanta:' + name, {detail: payload})).
export type Unlisten = () => void;

export function listen<T>(name: string, handler: (payload: T) => void): Unlisten {
  const type = `korvanta:${name}`;
  const listener = (event: Event) => handler((event as CustomEvent<T>).detail);
  window.addEventListener(type, listener);
  return () => window.removeEventListener(type, listener);
}
