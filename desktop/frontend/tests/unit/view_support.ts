import { type DOMWrapper, flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, vi } from 'vitest';
import { type Component, defineComponent, h, ref } from 'vue';
import { createMemoryHistory, createRouter, type Router, RouterView } from 'vue-router';
import type { Api } from '@/api/api';
import { CommandError } from '@/api/command_error';
import { toasts } from '@/shell/toasts';
import { type MockApi, resetApi } from './api_mock';

// Before each test of a view file a fresh mock api and no toasts; after it real timers and an
// empty page. The mock answered is the (mocked) `api` itself.
export function setUpViewTests(api: Api): MockApi {
  beforeEach(() => {
    resetApi(api);
    toasts.splice(0);
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = '';
  });
  return api as unknown as MockApi;
}

// A router that resolves every path, so views can navigate and tests can read where they went.
export async function testRouter(path = '/'): Promise<Router> {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:rest(.*)*', component: { render: () => null } }],
  });
  await router.push(path);
  await router.isReady();
  return router;
}

export async function mountView(view: Component, options: { props?: Record<string, unknown>; path?: string } = {}) {
  const router = await testRouter(options.path);
  const wrapper = mount(view, { props: options.props, global: { plugins: [router] }, attachTo: document.body });
  await flushPromises();
  return { wrapper, router };
}

// A view as the route of its path shows it, so its guards see the route left; every other path
// is a route of its own.
export async function mountRouted(view: Component, options: { props?: Record<string, unknown>; path: string }) {
  const page = defineComponent(() => () => h(view, options.props));
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: options.path.split('?')[0]!, component: page },
      { path: '/:rest(.*)*', component: { render: () => null } },
    ],
  });
  await router.push(options.path);
  await router.isReady();
  const app = mount(defineComponent(() => () => h(RouterView)), { global: { plugins: [router] }, attachTo: document.body });
  await flushPromises();
  return { wrapper: app.getComponent(view), router };
}

// A dialog held as the pages hold it: it follows changes of `open`, starting closed, and closes
// when it asks to.
export function dialogHost(component: Component, props: Record<string, unknown> = {}) {
  const open = ref(false);
  const saved = vi.fn();
  const Host = defineComponent(() => () =>
    h(component, { ...props, open: open.value, onSaved: saved, onClose: () => (open.value = false) }),
  );
  const wrapper = mount(Host, { attachTo: document.body });
  return { wrapper, open, saved };
}

// What the helpers need of a mounted view or of one of its elements.
export type Wrapper = {
  findAll(selector: string): DOMWrapper<Element>[];
  get(selector: string): Omit<DOMWrapper<Element>, 'exists'>;
};

export const buttonNamed = (wrapper: Wrapper, text: string) => {
  const found = wrapper.findAll('button').find((button) => button.text() === text);
  if (!found) throw new Error(`no button "${text}"`);
  return found;
};

export const ruleError = (code: string) => new CommandError({ kind: 'rule', code, message: code });

export const validationError = (fields: { field: string; code: string }[]) =>
  new CommandError({ kind: 'validation', code: 'validation_failed', message: 'invalid', fields });

// A command answer the test gives at a moment of its choosing.
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((done, fail) => {
    resolve = done;
    reject = fail;
  });
  return { promise, resolve, reject };
}
