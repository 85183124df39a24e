// The page side of the IPC bridge. The shell answers POST /ipc/<command> on the page's own origin:
// 200 with application/json (the result), 200 with application/octet-stream (byte results), or
// 400 with a JSON body (the rejection value: a command error object, or a text from the dispatcher).
// A long JSON result comes packed (gzip, said by X-Korvanta-Content-Encoding) when the request
// says the page can unpack it: the window hands an answer to the page in small pieces, each with
// a cost of its own, so a packed answer arrives in a fraction of the time (packed_answer.hpp).
// A long list may also come in pieces as the back end writes its rows (said by X-Korvanta-Pieces),
// so that the page can show its first rows while the rest is on its way. Should the back end fail
// after its first piece went out, the body ends early, and the command is asked once more for an
// answer in one piece: that one (result or rejection) is the outcome. Only lists come in pieces,
// and they are reads, so asking again changes nothing.
// Anything else is a failure of the bridge itself. Every rejection is an IpcRejection carrying the
// value, so a caller always meets an Error with a stack.
import { IpcRejection } from './command_error';
import { ListReader } from './list_reader';

export type IpcResult = unknown;

// Takes the elements of a list answer complete so far, while the rest is on its way.
export type Head = (items: unknown[]) => void;

// How much of a list answer (in characters) is in before its head is given: a few screens of
// rows of any list, and a small part of a long one. Less than the back end's first piece of
// 64 KiB (list_text.hpp), which, in bytes of UTF-8, holds fewer characters: the head is then
// given from that piece alone, not after the next one.
export const HEAD_CHARS = 48 * 1024;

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
const ACCEPT_PIECES = 'X-Korvanta-Accept-Pieces';
const PIECES = 'X-Korvanta-Pieces';

// A packed body is read piece by piece, each piece turned into text as it comes: a Response's own
// text() over the unpacking stream held the page for most of a second on a text of 10 MB, where
// decoding the pieces as they come takes a fraction of that, in steps small enough for the page to
// draw between them. Bytes that are no UTF-8 read as U+FFFD, as text() reads them.
async function readAnswer(response: Response): Promise<string> {
  const body = response.body;
  if (body === null || response.headers.get(PACKED) !== 'gzip') return await response.text();
  const parts: string[] = [];
  const decoder = new TextDecoder();
  await eachPiece(body, true, (piece) => {
    parts.push(decoder.decode(piece, { stream: true }));
  });
  parts.push(decoder.decode());
  return parts.join('');
}

// How long reading a list may hold the page before it lets a frame be drawn. The pieces of a long
// answer come faster than they are read, and a browser draws only between its tasks: without a
// pause the head stood undrawn behind the rest of ten megabytes, and a dialog opened beside it.
export const READ_SLICE_MS = 16;

// The next frame, once the page has drawn what came before it. A hidden page draws none and goes on
// at once; one hidden while it waits goes on when it is shown again.
function drawn(): Promise<void> {
  return new Promise((resolve) => {
    if (document.visibilityState === 'hidden') setTimeout(resolve, 0);
    else requestAnimationFrame(() => resolve());
  });
}

// A list in pieces is read as it comes (list_reader.ts), its head handed to `head`, in a microtask
// of its own so that what the head does never fails the read, and drawn before the rest is read.
async function readList(response: Response, head?: Head): Promise<unknown> {
  const body = response.body;
  if (body === null) return JSON.parse(await response.text());
  const list = new ListReader(head ? HEAD_CHARS : Infinity);
  const decoder = new TextDecoder();
  let since = performance.now();
  const take = async (text: string) => {
    const items = list.push(text);
    if (items) queueMicrotask(() => head?.(items));
    if (items || performance.now() - since > READ_SLICE_MS) {
      await drawn();
      since = performance.now();
    }
  };
  const packed = response.headers.get(PACKED) === 'gzip';
  await eachPiece(body, packed, (piece) => take(decoder.decode(piece, { stream: true })));
  list.push(decoder.decode());
  return list.finish();
}

// The body's pieces, unpacked where it came packed, each taken before the next is read. Should
// `take` fail, the rest of the body is not read.
async function eachPiece(
  body: NonNullable<Response['body']>,
  packed: boolean,
  take: (piece: Uint8Array) => void | Promise<void>,
): Promise<void> {
  const stream: ReadableStream<Uint8Array> = packed ? body.pipeThrough(new DecompressionStream('gzip')) : body;
  const reader = stream.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      await take(value);
    }
  } catch (error) {
    reader.cancel().catch(() => {});
    throw error;
  }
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

export async function invoke(command: string, args: Record<string, unknown>, head?: Head): Promise<IpcResult> {
  pending += 1;
  try {
    return await send(command, args, head);
  } finally {
    pending -= 1;
    if (pending === 0) {
      const waiters = settledWaiters;
      settledWaiters = [];
      for (const resolve of waiters) resolve();
    }
  }
}

function post(command: string, args: Record<string, unknown>, inPieces: boolean): Promise<Response> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json', [ACCEPT_PACKED]: 'gzip' };
  if (inPieces) headers[ACCEPT_PIECES] = 'yes';
  return fetch(`/ipc/${encodeURIComponent(command)}`, { method: 'POST', headers, body: JSON.stringify(args) });
}

async function send(command: string, args: Record<string, unknown>, head?: Head): Promise<IpcResult> {
  const response = await post(command, args, true);
  if (response.status === 200 && response.headers.get(PIECES) === 'yes') {
    try {
      return await readList(response, head);
    } catch {
      // Cut off: the body ended early, or its packing did.
      return await outcome(command, await post(command, args, false));
    }
  }
  return await outcome(command, response);
}

async function outcome(command: string, response: Response): Promise<IpcResult> {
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
