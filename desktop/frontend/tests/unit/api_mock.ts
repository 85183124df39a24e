// A stand-in for `api` in view tests: every method a mock that rejects until a test answers it,
// except the employee list behind the shared pickers, which answers empty.
//
//   vi.mock('@/api/api', async (original) => (await import('./api_mock')).mockApiModule(await original()));
//   import { api } from '@/api/api';
//   const mock = resetApi(api);   // in beforeEach
import { type Mock, vi } from 'vitest';
import type { Api } from '@/api/api';

export type MockApi = { [K in keyof Api]: Mock<Api[K]> };

export function mockApiModule(original: unknown): { api: MockApi } {
  const names = Object.keys((original as { api: Api }).api);
  return { api: Object.fromEntries(names.map((name) => [name, vi.fn()])) as unknown as MockApi };
}

export function resetApi(api: Api): MockApi {
  const mock = api as unknown as MockApi;
  for (const [name, fn] of Object.entries(mock) as [string, Mock][]) {
    fn.mockReset();
    fn.mockImplementation(() => Promise.reject(new Error(`${name} was not expected`)));
  }
  mock.listEmployees.mockResolvedValue([]);
  return mock;
}
