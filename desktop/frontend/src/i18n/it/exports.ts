import type de from '../de/exports';

export default {
  title: 'Contabilità',
  settings_notice: "L'esportazione contabile (menu {menu}) crea un elenco generico di registrazioni CSV. Un {datev} seguirà non appena numero del consulente, numero del cliente, piano dei conti e modalità di importazione saranno concordati con il commercialista.",
  datev_export: 'Esportazione DATEV',
  mapping_title: 'Assegnazione conti (facoltativa)',
  mapping_hint: 'Numeri di conto secondo il vostro piano dei conti. Concordarli con il commercialista. Korvanta non fornisce conti.',
  receivables_account: 'Conto crediti',
  revenue_account: 'Conto ricavi: {label}',
  payment_account: 'Conto metodo di pagamento: {label}',
  save_mapping: 'Salva assegnazione conti',
  mapping_saved: 'Assegnazione conti salvata',
} satisfies Record<keyof typeof de, string>;
