import { createRouter, createWebHashHistory, type RouteRecordRaw, type Router } from 'vue-router';

// Each view is loaded the first time its route is visited. A fixed segment wins over a
// parameter, so /fahrzeuge/neu is never the vehicle with the id "neu".
export const routes: RouteRecordRaw[] = [
  { path: '/', component: () => import('@/views/DashboardView.vue') },
  { path: '/kunden', component: () => import('@/views/customers/CustomersView.vue') },
  { path: '/kunden/:id', component: () => import('@/views/customers/CustomerDetailView.vue'), props: true },
  { path: '/kalender', component: () => import('@/views/jobs/CalendarView.vue') },
  { path: '/fahrzeuge', component: () => import('@/views/vehicles/VehiclesView.vue') },
  { path: '/fahrzeuge/neu', component: () => import('@/views/vehicles/VehicleView.vue'), meta: { startsAtField: true } },
  { path: '/fahrzeuge/:id', component: () => import('@/views/vehicles/VehicleView.vue'), props: true },
  { path: '/auftraege', component: () => import('@/views/jobs/JobsView.vue') },
  { path: '/auftraege/:id', component: () => import('@/views/case/CaseView.vue'), props: true },
  { path: '/rechnungen', component: () => import('@/views/invoices/InvoicesView.vue') },
  { path: '/rechnungen/entwurf/:id', component: () => import('@/views/invoices/DraftEditorView.vue'), props: true },
  { path: '/rechnungen/beleg/:id', component: () => import('@/views/invoices/DocumentView.vue'), props: true },
  { path: '/buchhaltung', component: () => import('@/views/ExportsView.vue') },
  { path: '/einstellungen', component: () => import('@/views/settings/SettingsView.vue') },
  { path: '/:pathMatch(.*)*', redirect: '/' },
];

export function createAppRouter(): Router {
  return createRouter({ history: createWebHashHistory(), routes });
}
