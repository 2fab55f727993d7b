// A second launch of the real binary hands its norbela:// link to the window already running, on a
// private session bus.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { HOST_BINARY, waitFor } from './webdriver.mjs';

const freshFolder = (prefix) => mkdtempSync(join(tmpdir(), prefix));

if (spawnSync('sh', ['-c', 'command -v dbus-daemon']).status !== 0) {
  console.log('ignoré : dbus-daemon absent');
  process.exit(77);
}

// Single instance needs a session bus: a private one is started for the test.
test('a second launch hands its norbela:// link to the running window', { timeout: 180000 }, async (t) => {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  t.after(() => bus.kill('SIGTERM'));
  let busOutput = '';
  bus.stdout.on('data', (chunk) => { busOutput += chunk; });
  const address = await waitFor(() => busOutput.includes('\n') && busOutput.trim(), { what: 'the session bus' });

  const home = freshFolder('norbela-instance-');
  t.after(() => rmSync(home, { recursive: true, force: true }));
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: address, XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config'), NORBELA_TRACE_STARTUP: '1' };
  delete env.NORBELA_PROFILE_DIR;
  delete env.NORBELA_AUTOMATION;

  const launch = (args) => {
    const child = spawn(HOST_BINARY, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    const run = { child, stderr: '', exit: new Promise((r) => child.once('exit', (code) => r(code))) };
    child.stderr.on('data', (chunk) => { run.stderr += chunk; });
    return run;
  };
  const count = (text, part) => text.split(part).length - 1;

  const first = launch([]);
  t.after(() => first.child.exitCode === null && first.child.kill('SIGTERM'));
  await waitFor(() => count(first.stderr, 'startup: page scripts done') === 1, { timeout: 60000, what: 'the first window' });

  const second = launch(['norbela://enseignant/dashboard']);
  assert.equal(await second.exit, 0, second.stderr);
  assert.ok(!second.stderr.includes('window shown'), `the second launch opened no window:\n${second.stderr}`);

  await waitFor(() => first.stderr.includes('request /enseignant/dashboard') &&
    count(first.stderr, 'startup: page scripts done') === 2, { timeout: 60000, what: 'the route in the first window' });
  assert.equal(first.child.exitCode, null, 'the first window is still running');
  first.child.kill('SIGTERM');
  await first.exit;
});
