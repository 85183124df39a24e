import { vi } from 'vitest';

export type Handler = (args: Record<string, unknown>) => unknown;

export interface IpcStub {
  calls: { command: string; args: Record<string, unknown> }[];
  handlers: Record<string, Handler>;
}

export class Rejection {
  constructor(readonly value: unknown) {}
}

// Answers /ipc/<command> from handlers: a returned value is the result, a thrown Rejection the
// 400 answer, a pending promise a command that has not answered yet.
export function stubIpc(handlers: Record<string, Handler> = {}): IpcStub {
  const stub: IpcStub = { calls: [], handlers };
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    const command = url.replace('/ipc/', '');
    const args = JSON.parse(String(init.body)) as Record<string, unknown>;
    stub.calls.push({ command, args });
    const handler = stub.handlers[command];
    if (!handler) return new Response(JSON.stringify(`unknown command: ${command}`), { status: 400 });
    try {
      const result = await handler(args);
      return new Response(JSON.stringify(result ?? null), { status: 200, headers: { 'Content-Type': 'application/json' } });
    } catch (error) {
      if (error instanceof Rejection) return new Response(JSON.stringify(error.value), { status: 400 });
      throw error;
    }
  });
  return stub;
}
