import { onMounted, type Ref, ref } from 'vue';
import { api } from '@/api/api';
import type { Employee } from '@/api/types';

type Named = Pick<Employee, 'first_name' | 'last_name'>;

// Every employee, those who left included, loaded once the picker is mounted. Without an answer
// the list stays empty and nothing is said.
export function useEmployees(): Ref<Employee[]> {
  const employees = ref<Employee[]>([]);
  onMounted(async () => {
    try {
      employees.value = await api.listEmployees('', true);
    } catch {
      // The picker offers its fixed choices only.
    }
  });
  return employees;
}

export function employeeName(employee: Named): string {
  return [employee.first_name, employee.last_name].filter((part) => part).join(' ');
}

// The employee filter of the job lists: "" is every job, "none" the unassigned ones, else one id.
// It is applied to a loaded list and never reaches a command.
export function matchesEmployeeFilter(job: { assigned_employee_id: string | null }, filter: string): boolean {
  if (filter === '') return true;
  if (filter === 'none') return !job.assigned_employee_id;
  return job.assigned_employee_id === filter;
}
