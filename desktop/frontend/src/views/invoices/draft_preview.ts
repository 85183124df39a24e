import { computed, onBeforeUnmount, type Ref, shallowRef, watch } from 'vue';
import { api } from '@/api/api';
import type { DraftPreview, InvoicingConfig } from '@/api/types';
import { debounce } from '@/components/debounce';
import { latestOnly } from '@/components/latest';
import type { DraftReading } from './draft_form';
import { draftDataText } from './draft_form';
import { PREVIEW_DELAY_MS } from './invoice_rules';

// The live totals of a draft: asked 250 ms after the last change of its data, and only while every
// input reads, the configuration is there and there is a line. Only the latest answer shows; a
// failed preview shows none.
export function useDraftPreview(reading: Ref<DraftReading | null>, config: Ref<InvoicingConfig | null>) {
  const preview = shallowRef<DraftPreview | null>(null);
  const previews = latestOnly();
  const previewLater = debounce(async () => {
    const lines = reading.value?.data.lines;
    if (!lines) return;
    const current = previews.take();
    try {
      const answer = await api.previewDraft(lines);
      if (current()) preview.value = answer;
    } catch {
      if (current()) preview.value = null;
    }
  }, PREVIEW_DELAY_MS);
  onBeforeUnmount(previewLater.cancel);

  const dataText = computed(() => (reading.value ? draftDataText(reading.value.data) : ''));
  const previewable = computed(
    () => reading.value !== null && config.value !== null && reading.value.invalid.size === 0 && reading.value.data.lines.length > 0,
  );

  watch([dataText, previewable], () => {
    previewLater.cancel();
    previews.outdate();
    if (previewable.value) previewLater.schedule();
    else preview.value = null;
  });

  return preview;
}
