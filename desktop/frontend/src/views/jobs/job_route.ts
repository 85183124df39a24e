import type { RouteLocationRaw } from 'vue-router';

// Where a job opens from every list: a job with a vehicle on the vehicle page, on its case's
// damage tab; a job without one in the case view.
export function jobTarget(job: { id: string; vehicle_id: string | null }): RouteLocationRaw {
  if (job.vehicle_id) return { path: `/fahrzeuge/${job.vehicle_id}`, query: { auftrag: job.id, tab: 'info' } };
  return `/auftraege/${job.id}`;
}
