import { fileURLToPath } from 'node:url';

// Built from client/ (`npx vite build --config …`); bare imports of this folder resolve to the client's packages.
const client = fileURLToPath(new URL('../../client/', import.meta.url));

export default {
  root: fileURLToPath(new URL('.', import.meta.url)),
  resolve: { alias: { '@/': client, '@tanstack/': `${client}node_modules/@tanstack/` } },
  publicDir: false,
  logLevel: 'error',
  build: { outDir: process.env.BENCH_OUT ?? '/tmp/norbela-bench-restore', emptyOutDir: true, rollupOptions: { input: fileURLToPath(new URL('restore.html', import.meta.url)) } },
};
