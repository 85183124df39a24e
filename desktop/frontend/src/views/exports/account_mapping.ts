// The account mapping as it is sent: an account left blank is no entry at all.
import type { AccountMapping } from '@/api/types';

const withoutBlanks = (accounts: Readonly<Record<string, string>>) =>
  Object.fromEntries(Object.entries(accounts).filter(([, account]) => account.trim() !== ''));

export function mappingToSend(mapping: AccountMapping): AccountMapping {
  return {
    receivables_account: mapping.receivables_account,
    revenue_account_by_tax_code: withoutBlanks(mapping.revenue_account_by_tax_code),
    payment_account_by_method: withoutBlanks(mapping.payment_account_by_method),
  };
}
