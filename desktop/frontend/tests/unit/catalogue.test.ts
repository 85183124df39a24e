import { describe, expect, it } from 'vitest';
import { catalogues, LANGUAGES } from '@/i18n';

const placeholders = (text: string) => [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]).sort();

const german = catalogues.de;
const others = (['en', 'hr', 'it'] as const).map((code) => [code, catalogues[code]] as const);

describe('the message catalogue', () => {
  it('offers the four languages in order', () => {
    expect(LANGUAGES.map((language) => language.code)).toEqual(['de', 'en', 'hr', 'it']);
    expect(LANGUAGES.map((language) => language.name)).toEqual(['Deutsch', 'English', 'Hrvatski', 'Italiano']);
  });

  it.each(others)('%s has the same groups and keys as German', (_code, catalogue) => {
    expect(Object.keys(catalogue).sort()).toEqual(Object.keys(german).sort());
    for (const group of Object.keys(german)) {
      expect(Object.keys(catalogue[group]!).sort(), group).toEqual(Object.keys(german[group]!).sort());
    }
  });

  it.each(others)('%s uses the same placeholders in every text', (_code, catalogue) => {
    for (const [group, entries] of Object.entries(german)) {
      for (const [key, text] of Object.entries(entries)) {
        expect(placeholders(catalogue[group]![key]!), `${group}.${key}`).toEqual(placeholders(text));
      }
    }
  });

  it('holds plain, non-empty texts: no markup, no line breaks', () => {
    for (const [code, catalogue] of Object.entries(catalogues)) {
      for (const [group, entries] of Object.entries(catalogue)) {
        for (const [key, text] of Object.entries(entries)) {
          expect(text, `${code}:${group}.${key}`).not.toBe('');
          expect(text, `${code}:${group}.${key}`).not.toMatch(/[<>\n\r]/);
        }
      }
    }
  });

  it('has the full shared groups', () => {
    const sizes = Object.fromEntries(Object.entries(german).map(([group, entries]) => [group, Object.keys(entries).length]));
    expect(sizes).toMatchObject({
      common: 33,
      nav: 11,
      labels: 87,
      errors: 102,
      fields: 137,
      setup: 13,
      dashboard: 37,
      updates: 19,
      language: 7,
      ui: 2,
      invoices: 129,
      exports: 43,
      email: 11,
    });
  });

  it('gives every _one plural its _other', () => {
    for (const [group, entries] of Object.entries(german)) {
      for (const key of Object.keys(entries)) {
        if (key.endsWith('_one')) expect(entries, `${group}.${key}`).toHaveProperty(`${key.slice(0, -4)}_other`);
      }
    }
  });
});
