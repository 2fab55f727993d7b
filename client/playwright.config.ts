import { defineConfig, devices } from '@playwright/test';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Browser tests drive Debian's Chromium against the real server, which also serves the built interface,
// so that the interface and the API share one origin. Each worker starts a server of its own on a free
// port and a fresh seeded database (e2e/fixtures.ts), so tests of different workers never share data.
// NORBELA_E2E_BASE_URL points the tests at a server that is already running (nothing is started then).
export default defineConfig({
  testDir: './e2e',
  testMatch: '**/*.e2e.ts',
  workers: 2,
  fullyParallel: false,
  retries: 0,
  // Deadlines, reached only when something is wrong: a busy machine must not be taken for a fault.
  timeout: 180_000,
  expect: { timeout: 30_000 },
  reporter: [['list']],
  // Traces and failure screenshots stay outside the shared build folder, which other builds may clean.
  outputDir: process.env.NORBELA_E2E_OUTPUT ?? join(tmpdir(), 'norbela-playwright-results'),
  use: {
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
});
