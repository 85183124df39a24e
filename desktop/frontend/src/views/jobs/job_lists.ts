// Which jobs the job list and the plan dialog show.
import type { JobListItem, JobStatus } from '@/api/types';

export type StatusFilter = 'offen' | 'alle' | JobStatus;

// Jobs in "abgerechnet" still count as open: they wait for their payment.
const CLOSED: readonly JobStatus[] = ['bezahlt', 'storniert'];
const UNPLANNABLE: readonly JobStatus[] = ['abgerechnet', 'bezahlt', 'storniert'];

export function statusArgument(filter: StatusFilter): JobStatus | null {
  return filter === 'offen' || filter === 'alle' ? null : filter;
}

export function applyStatusFilter<J extends Pick<JobListItem, 'status'>>(jobs: readonly J[], filter: StatusFilter): J[] {
  return filter === 'offen' ? jobs.filter((job) => !CLOSED.includes(job.status)) : [...jobs];
}

// What a status filter shows of the jobs of every status, in their order: what the command answers
// for it, so that a change of the filter can show its jobs before that answer is in.
export function statusView<J extends Pick<JobListItem, 'status'>>(jobs: readonly J[], filter: StatusFilter): readonly J[] {
  const status = statusArgument(filter);
  return status === null ? applyStatusFilter(jobs, filter) : jobs.filter((job) => job.status === status);
}

// Billed, paid and cancelled jobs take no appointment, except the one the dialog was opened for.
export function plannableJobs<J extends Pick<JobListItem, 'id' | 'status'>>(jobs: readonly J[], jobId: string | null): J[] {
  return jobs.filter((job) => job.id === jobId || !UNPLANNABLE.includes(job.status));
}

export function jobOptionText(job: Pick<JobListItem, 'job_number' | 'customer_name' | 'vehicle_label'>): string {
  return [job.job_number, job.customer_name, job.vehicle_label].filter((part) => part).join(' · ');
}
