import { mount } from '@vue/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h, withDirectives } from 'vue';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe('an auto-growing text area', () => {
  it('fits a new width in the next frame, never inside the size observer\'s call, and a width it holds not again', async () => {
    let report: ResizeObserverCallback = () => {};
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: ResizeObserverCallback) {
          report = callback;
        }
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    // The observer is made when the module is loaded, with the stub in place.
    const { vAutoGrow } = await import('@/components/auto_grow');
    const wrapper = mount(defineComponent({ render: () => withDirectives(h('textarea', { value: 'Hagelschaden' }), [[vAutoGrow]]) }), {
      attachTo: document.body,
    });
    const area = wrapper.element as HTMLTextAreaElement;
    let width = 300;
    let textHeight = 40;
    Object.defineProperty(area, 'clientWidth', { get: () => width });
    Object.defineProperty(area, 'scrollHeight', { get: () => textHeight });
    const observed = () => report([{ target: area } as unknown as ResizeObserverEntry], {} as ResizeObserver);
    const runFrames = () => frames.splice(0).forEach((frame) => frame(0));

    area.style.height = '';
    observed();
    expect(area.style.height).toBe('');
    expect(frames).toHaveLength(1);
    runFrames();
    expect(area.style.height).toBe('40px');

    // Its own new height reaches the observer too: the width is the one fitted, so nothing follows.
    observed();
    expect(frames).toHaveLength(0);

    // Narrower, the text takes more lines: fitted in the frame after the report.
    width = 200;
    textHeight = 60;
    observed();
    observed();
    expect(area.style.height).toBe('40px');
    expect(frames).toHaveLength(1);
    runFrames();
    expect(area.style.height).toBe('60px');
    wrapper.unmount();
  });
});
