import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';

// The files of ../assets (logos, icons, photograph, manifest) are copied as they are into dist/,
// which the desktop host embeds and the server can serve.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  publicDir: fileURLToPath(new URL('../assets', import.meta.url)),
  resolve: { alias: { '@': fileURLToPath(new URL('.', import.meta.url)) } },
  build: { outDir: 'dist', emptyOutDir: true, sourcemap: false, chunkSizeWarningLimit: 600 },
  server: { port: 5173, strictPort: true },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./test/setup.ts'],
    // Above the waits' own deadline (test/setup.ts), so that a slow screen fails on what it waited for.
    testTimeout: 60_000,
    include: ['{app,core,shared,views}/**/*.test.{ts,tsx}'],
  },
});
