// The tabs of the settings, in their order, and the words other pages link them by.
export const SETTINGS_TABS = ['firma', 'allgemein', 'basispreis', 'buchhaltung', 'personal', 'email', 'vorlagen', 'sicherung', 'info'] as const;

export type SettingsTab = (typeof SETTINGS_TABS)[number];

const ALIASES: Readonly<Record<string, SettingsTab>> = { rechnung: 'firma', kalkulation: 'basispreis', dokumente: 'vorlagen' };

// Anything that names no tab opens the first.
export function settingsTabOf(query: unknown): SettingsTab {
  const key = typeof query === 'string' ? (Object.hasOwn(ALIASES, query) ? ALIASES[query]! : query) : '';
  return (SETTINGS_TABS as readonly string[]).includes(key) ? (key as SettingsTab) : 'firma';
}
