import '@/styles/index.css';
import { createApp } from 'vue';
import { createAppRouter } from './router';
import App from './shell/App.vue';
import { installErrorHandlers, reportError } from './shell/error_reporting';

const app = createApp(App);
const router = createAppRouter();
// A view that fails to load reaches the same reporting as any other unexpected error.
router.onError((error) => reportError(error));
app.use(router);
installErrorHandlers(app);
app.mount('#app');
