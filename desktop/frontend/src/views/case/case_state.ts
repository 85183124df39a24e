// What the case view holds of one case: the record as loaded, the working copy of its
// calculation that the four calculation tabs edit, the totals shown and their live preview, and
// saving. One working copy for all tabs, so edits survive switching tabs.
import { computed, inject, type InjectionKey, onBeforeUnmount, ref, type Ref, shallowRef, watch } from 'vue';
import { api } from '@/api/api';
import { newOpId } from '@/api/client';
import type { CalculationData, CalculationTotals, CaseRecord, Id } from '@/api/types';
import { debounce } from '@/components/debounce';
import { errorMessage, fieldErrors, translate } from '@/i18n';
import { showToast } from '@/shell/toasts';
import { cloneJson, isFrozen } from './calculation';

export const PREVIEW_DELAY_MS = 200;

// The fields the back end refused in the last preview or save, by field path, with their texts:
// the banner alone would not tell which of the tabs' fields to mend.
export type RefusedFields = Readonly<Ref<Record<string, string>>>;
export const REFUSED_FIELDS: InjectionKey<RefusedFields> = Symbol('refused calculation fields');

export function useRefusedFields(): RefusedFields {
  return inject(REFUSED_FIELDS, ref({}));
}

export function useCaseState(jobId: () => Id) {
  const record = shallowRef<CaseRecord | null>(null);
  const working = ref<CalculationData | null>(null);
  // The JSON text of the calculation as loaded; the copy is dirty while it reads otherwise.
  const snapshot = ref('');
  const totals = shallowRef<CalculationTotals | null>(null);
  const previewError = ref<string | null>(null);
  const refused = ref<Record<string, string>>({});
  const pageError = ref<string | null>(null);
  const busy = ref(false);

  const dirty = computed(() => working.value !== null && JSON.stringify(working.value) !== snapshot.value);
  const frozen = computed(() => (record.value ? isFrozen(record.value.job.status) : false));

  // Only the answer to the latest request counts; a load also outdates a preview on its way.
  let previewRound = 0;
  const previewLater = debounce(async () => {
    const data = working.value;
    if (!data) return;
    const round = ++previewRound;
    try {
      const answer = await api.previewCalculation(data);
      if (round !== previewRound) return;
      totals.value = answer;
      previewError.value = null;
      refused.value = {};
    } catch (error) {
      if (round !== previewRound) return;
      previewError.value = errorMessage(error);
      refused.value = fieldErrors(error);
    }
  }, PREVIEW_DELAY_MS);
  onBeforeUnmount(previewLater.cancel);

  // Back at the loaded state, the loaded totals stand again: nothing to preview, and an answer
  // still on its way is for a state that is gone.
  function showLoadedTotals() {
    previewLater.cancel();
    previewRound++;
    totals.value = record.value?.totals ?? null;
    previewError.value = null;
    refused.value = {};
  }

  watch(
    working,
    () => {
      if (dirty.value) previewLater.schedule();
      else showLoadedTotals();
    },
    { deep: true },
  );

  // Loading shows the saved totals as they are: no preview.
  async function load(): Promise<void> {
    try {
      const loaded = await api.getCase(jobId());
      record.value = loaded;
      working.value = cloneJson(loaded.data);
      snapshot.value = JSON.stringify(loaded.data);
      showLoadedTotals();
    } catch (error) {
      pageError.value = errorMessage(error);
    }
  }

  // Saves the working copy over the calculation as loaded; answers whether it was saved.
  async function save(): Promise<boolean> {
    const loaded = record.value;
    const data = working.value;
    if (!loaded || !data) return false;
    busy.value = true;
    pageError.value = null;
    try {
      await api.saveCalculation(newOpId(), loaded.job.id, loaded.calculation_version, data);
      showToast(translate('caseview.calculation_saved'));
      await load();
      return true;
    } catch (error) {
      pageError.value = errorMessage(error);
      refused.value = fieldErrors(error);
      return false;
    } finally {
      busy.value = false;
    }
  }

  // What is on screen now counts as kept, so leaving is not questioned.
  function keep() {
    if (working.value) snapshot.value = JSON.stringify(working.value);
  }

  return { record, working, totals, previewError, refused, pageError, busy, dirty, frozen, load, save, keep };
}

export type CaseState = ReturnType<typeof useCaseState>;
