// A real server for the window tests: a fresh database seeded with the demo data, served on a free
// loopback port, so that a server already running on the built address (a developer's) is never touched.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { freePort, waitFor } from './webdriver.mjs';

const SERVER_BINARY = process.env.NORBELA_SERVER_BINARY;
export const DEMO_PASSWORD = process.env.NORBELA_DEMO_PASSWORD ?? 'Norbela-demo-2026';

/** Starts the server; `stop()` ends it and removes its data. */
export async function startDemoServer() {
  assert.ok(SERVER_BINARY, 'NORBELA_SERVER_BINARY names the server to start');
  const url = `http://127.0.0.1:${await freePort()}`;
  const data = mkdtempSync(join(tmpdir(), 'norbela-window-server-'));
  const env = { ...process.env, NORBELA_DATA_DIR: data, NORBELA_DATABASE: `sqlite:${data}/norbela.db`, NORBELA_FAST_PASSWORD_HASH: '1' };
  delete env.NORBELA_LISTEN;
  for (const step of [['migrate'], ['seed', '--demo']]) {
    const run = spawnSync(SERVER_BINARY, step, { env, encoding: 'utf8' });
    assert.equal(run.status, 0, `${step.join(' ')}: ${run.error ?? run.stderr}`);
  }
  const server = spawn(SERVER_BINARY, ['serve', '--listen', new URL(url).host], { env, stdio: 'ignore' });
  await waitFor(async () => {
    assert.equal(server.exitCode, null, 'the server stopped during start-up');
    return (await fetch(`${url}/api/health`)).ok;
  }, { timeout: 60000, what: 'the server' });
  return {
    url,
    async stop() {
      if (server.exitCode === null) {
        const exited = new Promise((r) => server.once('exit', r));
        server.kill('SIGTERM');
        await exited;
      }
      rmSync(data, { recursive: true, force: true });
    },
  };
}

/** The window's picture saved as `name` in the test output folder; null when the driver gives none. */
export async function saveScreenshot(session, name) {
  const output = process.env.NORBELA_TEST_OUTPUT ?? tmpdir();
  for (let attempt = 0; attempt < 3; attempt += 1) {
    const shot = await Promise.race([session.screenshot().catch(() => null), new Promise((r) => setTimeout(() => r(null), 8000))]);
    if (shot) {
      const file = join(output, name);
      writeFileSync(file, Buffer.from(shot, 'base64'));
      return file;
    }
  }
  return null;
}
