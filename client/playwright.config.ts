import { defineConfig, devices } from '@playwright/test';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const port = Number(process.env.NORBELA_E2E_PORT ?? 18790);
// NORBELA_E2E_BASE_URL points the tests at a server that is already running (nothing is started then).
const external = process.env.NORBELA_E2E_BASE_URL;
const baseURL = external ?? `http://127.0.0.1:${port}`;

// Browser tests drive Debian's Chromium against the real server, which also serves the built interface,
// so that the interface and the API share one origin. Each run starts on a fresh seeded database.
export default defineConfig({
  testDir: './e2e',
  testMatch: '**/*.e2e.ts',
  workers: 2,
  fullyParallel: false,
  retries: 0,
  timeout: 60_000,
  expect: { timeout: 10_000 },
  reporter: [['list']],
  // Traces and failure screenshots stay outside the shared build folder, which other builds may clean.
  outputDir: process.env.NORBELA_E2E_OUTPUT ?? join(tmpdir(), 'norbela-playwright-results'),
  use: {
    baseURL,
    locale: 'fr-FR',
    timezoneId: 'Africa/Porto-Novo',
    viewport: { width: 1440, height: 900 },
    trace: 'retain-on-failure',
    screenshot: 'only-on-failure',
  },
  projects: [
    {
      name: 'chromium',
      use: {
        ...devices['Desktop Chrome'],
        viewport: { width: 1440, height: 900 },
        launchOptions: {
          executablePath: '/usr/bin/chromium',
          args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'],
        },
      },
    },
  ],
  webServer: external
    ? undefined
    : {
      command: 'bash e2e/serve.sh',
      url: `${baseURL}/api/health`,
      env: { NORBELA_E2E_PORT: String(port) },
      reuseExistingServer: false,
      timeout: 120_000,
      stdout: 'ignore',
      stderr: 'pipe',
    },
});
