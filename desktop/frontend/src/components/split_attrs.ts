import { computed, useAttrs } from 'vue';

// Routes a wrapper component's attributes: class and style go to the outer element, everything
// else (disabled, aria-label, id, listeners) to the inner native control.
export function useSplitAttrs() {
  const attrs = useAttrs();
  const outer = computed(() => ({ class: attrs.class, style: attrs.style }));
  const inner = computed(() => {
    const { class: _class, style: _style, ...rest } = attrs;
    return rest;
  });
  return { attrs, outer, inner };
}
