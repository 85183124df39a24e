import type de from '../de/exports';

export default {
  title: 'Knjigovodstvo',
  settings_notice: 'Knjigovodstveni izvoz (izbornik {menu}) izrađuje opći CSV popis knjiženja. {datev} slijedi čim se s poreznim savjetnikom usklade broj savjetnika, broj klijenta, kontni plan i način uvoza.',
  datev_export: 'DATEV izvoz',
  mapping_title: 'Dodjela konta (neobavezno)',
  mapping_hint: 'Brojevi konta prema vašem kontnom planu. Uskladite ih sa svojim poreznim savjetnikom. Korvanta ne propisuje konta.',
  receivables_account: 'Konto potraživanja',
  revenue_account: 'Konto prihoda: {label}',
  payment_account: 'Konto načina plaćanja: {label}',
  save_mapping: 'Spremi dodjelu konta',
  mapping_saved: 'Dodjela konta spremljena',
} satisfies Record<keyof typeof de, string>;
