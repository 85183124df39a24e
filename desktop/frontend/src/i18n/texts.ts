import { ref } from 'vue';

export type LanguageCode = 'de' | 'en' | 'hr' | 'it';
export type Catalogue = Readonly<Record<string, Readonly<Record<string, string>>>>;
export type Values = Readonly<Record<string, unknown>>;

export const LANGUAGES: readonly { code: LanguageCode; name: string }[] = [
  { code: 'de', name: 'Deutsch' },
  { code: 'en', name: 'English' },
  { code: 'hr', name: 'Hrvatski' },
  { code: 'it', name: 'Italiano' },
];

// A language is a folder with one file of texts per group, named for the group.
const GROUPS = [
  'common',
  'nav',
  'labels',
  'errors',
  'fields',
  'setup',
  'dashboard',
  'customers',
  'vehicles',
  'jobs',
  'calendar',
  'caseview',
  'calc',
  'invoices',
  'exports',
  'settings',
  'email',
  'updates',
  'language',
  'ui',
] as const;

type Group = (typeof GROUPS)[number];
type Texts = Readonly<Record<string, string>>;

const groupFiles = import.meta.glob<Texts>('./*/*.ts', { eager: true, import: 'default' });

// The groups in the order above; a missing file stops the page at once rather than showing keys.
function catalogueOf(code: LanguageCode): Readonly<Record<Group, Texts>> {
  const groups = GROUPS.map((group) => {
    const texts = groupFiles[`./${code}/${group}.ts`];
    if (!texts) throw new Error(`The texts of group ${group} are missing for ${code}`);
    return [group, texts] as const;
  });
  return Object.fromEntries(groups) as Record<Group, Texts>;
}

// German is the default language and the fallback of every other one.
const de = catalogueOf('de');

export const catalogues: Readonly<Record<LanguageCode, Catalogue>> = {
  de,
  en: catalogueOf('en'),
  hr: catalogueOf('hr'),
  it: catalogueOf('it'),
};

const INTL_LOCALES: Readonly<Record<LanguageCode, string>> = {
  de: 'de-DE',
  en: 'en-GB',
  hr: 'hr-HR',
  it: 'it-IT',
};

export const LOCALE_STORAGE_KEY = 'korvanta.locale';

function isLanguage(code: unknown): code is LanguageCode {
  return typeof code === 'string' && Object.hasOwn(catalogues, code);
}

function storedChoice(): string | null {
  try {
    return window.localStorage.getItem(LOCALE_STORAGE_KEY);
  } catch {
    return null;
  }
}

// The stored choice first, then the webview's preferred language, then German.
export function chooseInitialLanguage(stored: string | null, preferred: string | undefined): LanguageCode {
  if (isLanguage(stored)) return stored;
  const system = (preferred || 'de').slice(0, 2).toLowerCase();
  return isLanguage(system) ? system : 'de';
}

// Reactive, so that everything rendered through translate renders again when it changes.
export const locale = ref<LanguageCode>(
  chooseInitialLanguage(storedChoice(), typeof navigator === 'undefined' ? undefined : navigator.language),
);
document.documentElement.lang = locale.value;

export function setLocale(code: LanguageCode): void {
  locale.value = code;
  document.documentElement.lang = code;
  try {
    window.localStorage.setItem(LOCALE_STORAGE_KEY, code);
  } catch {
    // Without storage the language follows the system next time; nothing else to do.
  }
}

export function intlLocale(): string {
  return INTL_LOCALES[locale.value];
}

function lookup(catalogue: Catalogue, group: string, rest: string): string | undefined {
  const entries = Object.hasOwn(catalogue, group) ? catalogue[group] : undefined;
  return entries && Object.hasOwn(entries, rest) ? entries[rest] : undefined;
}

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

// The key is split at its first dot only: group keys may themselves hold dots (field paths).
// Current language, then German, then the key itself.
export function translate(key: string, values?: Values): string {
  const dot = key.indexOf('.');
  const group = dot < 0 ? key : key.slice(0, dot);
  const rest = dot < 0 ? '' : key.slice(dot + 1);
  const text = lookup(catalogues[locale.value], group, rest) ?? lookup(de, group, rest) ?? key;
  if (values === undefined) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  );
}

// A text cut at its placeholders, in order: literal parts, and for each "{name}" a part naming
// the slot (its text is the placeholder as written).
export interface TextPart {
  text: string;
  slot: string | null;
}

export function textParts(text: string): TextPart[] {
  const parts: TextPart[] = [];
  let at = 0;
  for (const match of text.matchAll(PLACEHOLDER)) {
    if (match.index > at) parts.push({ text: text.slice(at, match.index), slot: null });
    parts.push({ text: match[0], slot: match[1]! });
    at = match.index + match[0].length;
  }
  if (at < text.length) parts.push({ text: text.slice(at), slot: null });
  return parts;
}

export type LabelTable<K extends string> = Readonly<Record<K, string>>;

// A table whose members are exactly the keys, in order, each read as the text of its text key;
// each read translates anew, so a table made once follows every change of language.
function translatingTable<K extends string>(entries: readonly (readonly [K, string])[]): LabelTable<K> {
  const table = {} as Record<K, string>;
  for (const [key, textKey] of entries) {
    Object.defineProperty(table, key, {
      enumerable: true,
      get: () => translate(textKey),
    });
  }
  return Object.freeze(table);
}

// The keys name their texts in the group: `${group}.${prefix}${key}`.
export function labelTable<K extends string>(group: string, keys: readonly K[], prefix = ''): LabelTable<K> {
  return translatingTable(keys.map((key) => [key, `${group}.${prefix}${key}`] as const));
}

// Each key with the text key of its text.
export function textTable<K extends string>(textKeys: Readonly<Record<K, string>>): LabelTable<K> {
  return translatingTable(Object.entries(textKeys) as [K, string][]);
}

// The German labels, whatever the interface language: descriptions composed from them end up on
// German customer documents.
export const germanLabels: Readonly<Record<string, string>> = de.labels;
