// The job texts that the shared employee pickers use; the job views add the rest of this group.
export default {
  not_assigned_option: '– nicht zugewiesen –',
  employee_left: 'ausgeschieden',
  filter_technician: 'Techniker filtern',
  all_technicians: 'Alle Techniker',
  not_assigned: 'Nicht zugewiesen',
};
