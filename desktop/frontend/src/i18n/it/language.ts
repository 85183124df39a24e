import type de from '../de/language';

export default {
  section: 'Lingua e regione',
  language: 'Lingua',
  country: 'Paese',
  country_value: 'Germania',
  currency: 'Valuta',
  currency_value: 'Euro (€)',
  hint: "Vale per l'interfaccia utente su questo computer. I documenti per i clienti (fatture, preventivi, solleciti) restano in tedesco.",
} satisfies Record<keyof typeof de, string>;
