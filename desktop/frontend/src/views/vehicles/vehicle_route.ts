// The tab and the case an existing vehicle's page shows live in its route query (?tab=…&auftrag=…),
// so going back in the history returns to them.
import { type Ref, ref, watch } from 'vue';
import { type LocationQuery, useRoute, useRouter } from 'vue-router';
import type { Id } from '@/api/types';
import { type CaseTabKey, isCaseTab } from '../case/case_tabs';

export type VehicleTabKey = 'fahrzeug' | CaseTabKey;

export const queryText = (value: LocationQuery[string] | undefined) =>
  typeof value === 'string' && value ? value : null;

const isVehicleTab = (value: unknown): value is VehicleTabKey => value === 'fahrzeug' || isCaseTab(value);

export function useVehicleRoute(isNew: () => boolean): { activeTab: Ref<VehicleTabKey>; selectedJob: Ref<Id | null> } {
  const route = useRoute();
  const router = useRouter();
  const initialTab = route.query.tab;
  const activeTab = ref<VehicleTabKey>(isCaseTab(initialTab) ? initialTab : 'fahrzeug');
  const selectedJob = ref<Id | null>(queryText(route.query.auftrag));

  watch([activeTab, selectedJob], ([tab, job]) => {
    if (isNew()) return;
    const query: Record<string, string> = { tab };
    if (job) query.auftrag = job;
    const unchanged =
      route.query.tab === tab &&
      route.query.auftrag === (job ?? undefined) &&
      Object.keys(route.query).length === Object.keys(query).length;
    if (unchanged) return;
    // Replaced, not pushed: switching tabs adds no history entries. Other query keys are dropped.
    void router.replace({ path: route.path, query });
  });

  watch(
    () => route.query,
    (query) => {
      if (isVehicleTab(query.tab)) activeTab.value = query.tab;
      const job = queryText(query.auftrag);
      if (job) selectedJob.value = job;
    },
  );

  return { activeTab, selectedJob };
}
