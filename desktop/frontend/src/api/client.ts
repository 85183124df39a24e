import { toCommandError } from './command_error';
import { type Head, invoke } from './transport';

// The elements of a list answer.
type ItemOf<T> = T extends readonly (infer Item)[] ? Item : never;

// Invokes one command and rejects only with a CommandError. No state, no cache, no retry of its
// own. Of a long list `head` takes the first rows while the rest is on its way.
export async function callCommand<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
  head?: (items: ItemOf<T>[]) => void,
): Promise<T> {
  try {
    return (await invoke(command, args, head as Head | undefined)) as T;
  } catch (rejection) {
    throw toCommandError(rejection);
  }
}

// A random UUID version 4 in its 36-character lower-case form, from the cryptographic source.
export function newOpId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
