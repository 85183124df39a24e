import type de from '../de/exports';

export default {
  title: 'Accounting',
  settings_notice: 'The accounting export (menu {menu}) creates a general CSV booking list. A {datev} will follow once the adviser number, client number, chart of accounts and import route are agreed with your tax adviser.',
  datev_export: 'DATEV export',
  mapping_title: 'Account mapping (optional)',
  mapping_hint: 'Account numbers from your chart of accounts. Please agree them with your tax adviser. Korvanta provides no accounts.',
  receivables_account: 'Receivables account',
  revenue_account: 'Revenue account: {label}',
  payment_account: 'Payment method account: {label}',
  save_mapping: 'Save account mapping',
  mapping_saved: 'Account mapping saved',
} satisfies Record<keyof typeof de, string>;
