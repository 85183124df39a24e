import { createApp, h } from 'vue';

createApp({ render: () => h('p', 'Korvanta') }).mount('#app');
