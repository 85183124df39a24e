import { flushPromises, mount } from '@vue/test-utils';
import type { Component } from 'vue';
import { createMemoryHistory, createRouter, type Router } from 'vue-router';
import { CommandError } from '@/api/command_error';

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

export const ruleError = (code: string) => new CommandError({ kind: 'rule', code, message: code });

export const validationError = (fields: { field: string; code: string }[]) =>
  new CommandError({ kind: 'validation', code: 'validation_failed', message: 'invalid', fields });
