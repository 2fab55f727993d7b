// The window's own behaviour in the real binary under Xvfb: editing shortcuts in a field, the
// confirmation box, F11, Ctrl+Q, and a second launch that hands its link to the running window.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { HOST_BINARY, newSession, startDriver, waitFor } from './webdriver.mjs';

const folders = [];
function freshFolder(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  folders.push(dir);
  return dir;
}
after(() => folders.forEach((dir) => rmSync(dir, { recursive: true, force: true })));

// Keys go through the X server as a user's would (xdotool), to the window that a window manager
// has focused; full screen needs a window manager that honours it (matchbox here).
const hasTool = (name) => spawnSync('sh', ['-c', `command -v ${name}`]).status === 0;
const missingTools = ['xdotool', 'matchbox-window-manager'].filter((name) => !hasTool(name));

function xdotool(...args) {
  const result = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 15000 });
  if (result.status !== 0) throw new Error(`xdotool ${args.join(' ')}: ${result.stderr}`);
  return result.stdout.trim();
}

describe('keys and dialogs', { timeout: 120000, skip: missingTools.length ? `missing: ${missingTools.join(', ')}` : false }, () => {
  let windowManager;
  let driver;
  let session;
  let window;
  // Real key events (XTEST) to the focused window; --window would send synthetic ones instead.
  const press = (...keys) => {
    xdotool('windowactivate', '--sync', window);
    xdotool('key', '--clearmodifiers', '--delay', '40', ...keys);
  };

  before(async () => {
    windowManager = spawn('matchbox-window-manager', ['-use_titlebar', 'yes'], { stdio: 'ignore' });
    driver = await startDriver({ NORBELA_PROFILE_DIR: freshFolder('norbela-keys-') });
    session = await newSession(driver);
    await session.waitReady();
    window = xdotool('search', '--sync', '--name', 'Gestion complète').split('\n')[0];
    xdotool('windowactivate', '--sync', window);
  });
  after(async () => {
    await session?.close().catch(() => {});
    await driver?.stop();
    windowManager?.kill('SIGTERM');
  });

  test('cut, copy, paste, undo, redo and select all work in a field', async () => {
    await session.run(`
      const field = document.createElement('input');
      field.id = 'norbela-test-field';
      Object.assign(field.style, { position: 'fixed', top: '10px', left: '10px', zIndex: 99999 });
      document.body.append(field);
      return true;`);
    await session.click(await session.find('#norbela-test-field'));
    // Keys go to the window that has the X focus, once the window manager has given it: press Shift
    // (which changes nothing in a field) until the page sees a key in its field.
    await session.run(`window.__keys = 0;
      document.getElementById('norbela-test-field').addEventListener('keydown', () => { window.__keys += 1; });
      return true;`);
    await waitFor(async () => {
      press('shift');
      return session.run('return window.__keys > 0;');
    }, { interval: 200, what: 'keys reaching the field' });
    const value = () => session.run(`return document.getElementById('norbela-test-field').value;`);
    const steps = [
      [['shift+b', 'o', 'n', 'j', 'o', 'u', 'r'], 'Bonjour', 'typing'],
      [['ctrl+a', 'ctrl+x'], '', 'select all and cut'],
      [['ctrl+v'], 'Bonjour', 'paste'],
      [['ctrl+a', 'ctrl+c', 'End', 'ctrl+v'], 'BonjourBonjour', 'copy and paste at the end'],
      [['ctrl+z'], 'Bonjour', 'undo'],
      [['ctrl+shift+z'], 'BonjourBonjour', 'redo'],
      [['ctrl+z'], 'Bonjour', 'undo again'],
      [['ctrl+y'], 'BonjourBonjour', 'redo with Ctrl+Y'],
    ];
    for (const [keys, expected, what] of steps) {
      press(...keys);
      await waitFor(async () => (await value()) === expected, { what }).catch(async (e) => { throw new Error(`${e.message}: ${JSON.stringify(await value())}`); });
    }
  });

  test('confirm() shows a box whose answer the page receives', async () => {
    await session.run(`
      const button = document.createElement('button');
      button.id = 'norbela-test-confirm';
      button.textContent = 'Supprimer';
      Object.assign(button.style, { position: 'fixed', top: '60px', left: '10px', zIndex: 99999 });
      button.addEventListener('click', () => { window.__answers.push(confirm('Supprimer cette ligne ?')); });
      window.__answers = [];
      document.body.append(button);
      return true;`);
    const button = await session.find('#norbela-test-confirm');
    for (const answer of ['accept', 'dismiss']) {
      await session.click(button);
      const text = await waitFor(() => session.alertText(), { what: 'the confirmation box' });
      assert.equal(text, 'Supprimer cette ligne ?');
      await (answer === 'accept' ? session.acceptAlert() : session.dismissAlert());
    }
    assert.deepEqual(await session.run('return window.__answers;'), [true, false]);
  });

  test('F11 toggles full screen', async () => {
    const size = () => session.run('return [innerWidth, innerHeight, screen.width, screen.height];');
    const [width, height, screenWidth, screenHeight] = await size();
    assert.ok(height < screenHeight, 'the window starts smaller than the screen');
    press('F11');
    await waitFor(async () => {
      const [w, h] = await size();
      return w === screenWidth && h === screenHeight;
    }, { what: 'full screen' });
    press('F11');
    await waitFor(async () => {
      const [w, h] = await size();
      return w === width && h === height;
    }, { what: 'the window size back' });
  });

  // Last: ends the session's application.
  test('Ctrl+Q quits', async () => {
    press('ctrl+q');
    await waitFor(async () => {
      try {
        await session.url();
        return false;
      } catch {
        return true;
      }
    }, { what: 'the application to end' });
    session = null;
  });
});

// Single instance needs a session bus: a private one is started for the test.
test('a second launch hands its norbela:// link to the running window', { timeout: 90000 }, async (t) => {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  t.after(() => bus.kill('SIGTERM'));
  let busOutput = '';
  bus.stdout.on('data', (chunk) => { busOutput += chunk; });
  const address = await waitFor(() => busOutput.includes('\n') && busOutput.trim(), { what: 'the session bus' });

  const home = freshFolder('norbela-instance-');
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
  await waitFor(() => count(first.stderr, 'startup: page scripts done') === 1, { timeout: 30000, what: 'the first window' });

  const second = launch(['norbela://enseignant/dashboard']);
  assert.equal(await second.exit, 0, second.stderr);
  assert.ok(!second.stderr.includes('window shown'), `the second launch opened no window:\n${second.stderr}`);

  await waitFor(() => first.stderr.includes('request /enseignant/dashboard') &&
    count(first.stderr, 'startup: page scripts done') === 2, { timeout: 30000, what: 'the route in the first window' });
  assert.equal(first.child.exitCode, null, 'the first window is still running');
  first.child.kill('SIGTERM');
  await first.exit;
});
