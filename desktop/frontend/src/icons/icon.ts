import { type FunctionalComponent, h, type SVGAttributes } from 'vue';

// One drawing element: a tag and its attributes.
export type Shape = [tag: 'path' | 'circle' | 'rect' | 'line' | 'polyline', attributes: Record<string, string | number>];

export type Icon = FunctionalComponent<SVGAttributes>;

// A 24-unit line icon in the current text colour. The caller sizes it by class; it is hidden from
// assistive technology unless it carries an aria label or a title.
export function defineIcon(name: string, shapes: readonly Shape[]): Icon {
  const icon: Icon = (_props, { attrs }) => {
    const labelled = 'aria-label' in attrs || 'title' in attrs;
    return h(
      'svg',
      {
        xmlns: 'http://www.w3.org/2000/svg',
        viewBox: '0 0 24 24',
        fill: 'none',
        stroke: 'currentColor',
        'stroke-width': 2,
        'stroke-linecap': 'round',
        'stroke-linejoin': 'round',
        class: `icon icon-${name}`,
        'aria-hidden': labelled ? undefined : 'true',
        role: labelled ? 'img' : undefined,
      },
      shapes.map(([tag, attributes]) => h(tag, attributes)),
    );
  };
  icon.displayName = `Icon_${name}`;
  return icon;
}
