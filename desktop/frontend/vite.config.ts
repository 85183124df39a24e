import { fileURLToPath, URL } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import vue from '@vitejs/plugin-vue';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  // Tailwind generates the utility classes at build time from the classes the sources use.
  plugins: [vue(), tailwindcss()],
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  // Served from the shell's own origin root; every page load resolves to /index.html.
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One style sheet for the whole page, linked by index.html.
    cssCodeSplit: false,
    // The shell's policy allows data addresses for images only; every other asset stays a file.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    target: 'es2022',
  },
  test: {
    environment: 'happy-dom',
    include: ['tests/unit/**/*.test.ts'],
    setupFiles: ['tests/unit/setup.ts'],
    // CI and busy machines load a test file slowly; the default 5 s is for a quiet one. No test
    // measures speed here, so a generous limit only stops a hung test.
    testTimeout: 30000,
    hookTimeout: 30000,
  },
});
