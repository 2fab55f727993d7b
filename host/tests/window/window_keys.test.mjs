// The window's own behaviour in the real binary under Xvfb: editing shortcuts in a field, the
// confirmation box, F11 and Ctrl+Q.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { newSession, startDriver, waitFor } from './webdriver.mjs';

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
if (missingTools.length) {
  console.log(`ignoré : outils absents (${missingTools.join(', ')})`);
  process.exit(77);
}

function xdotool(...args) {
  const result = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 60000 });
  if (result.status !== 0) throw new Error(`xdotool ${args.join(' ')}: ${result.stderr}`);
  return result.stdout.trim();
}

describe('keys and dialogs', { timeout: 300000 }, () => {
  let windowManager;
  let driver;
  let session;
  let window;
  // Real key events (XTEST) to the focused window; --window would send synthetic ones instead.
  const press = (...keys) => {
    xdotool('windowactivate', '--sync', window);
    xdotool('key', '--clearmodifiers', ...keys);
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
    // The interface first draws its sign-in screen: the test field is added once it is there, so that
    // nothing the interface does while starting moves the focus away from it.
    await waitFor(() => session.run(`return !!document.getElementById('identifier');`), { what: 'the sign-in screen' });
    await session.run(`
      const field = document.createElement('input');
      field.id = 'norbela-test-field';
      Object.assign(field.style, { position: 'fixed', top: '10px', left: '10px', zIndex: 99999 });
      document.body.append(field);
      return true;`);
    await session.click(await session.find('#norbela-test-field'));
    // The field counts the keys it receives, and the keys (other than modifiers) it has received in
    // full, once released. A key held down longer than the auto-repeat delay (a busy machine can pause
    // between press and release) would repeat: repeats are not what this test is about, so the field
    // ignores them.
    await session.run(`window.__keys = 0; window.__released = 0;
      const field = document.getElementById('norbela-test-field');
      field.addEventListener('keydown', (e) => { window.__keys += 1; if (e.repeat) e.preventDefault(); });
      field.addEventListener('keyup', (e) => {
        if (!['Shift', 'Control', 'Alt', 'Meta'].includes(e.key)) window.__released += 1;
      });
      return true;`);
    // Keys go to the window that has the X focus, once the window manager has given it: press Shift
    // (which changes nothing in a field), with the field focused again each time, until it sees a key.
    await waitFor(async () => {
      await session.run(`document.getElementById('norbela-test-field').focus(); return true;`);
      press('shift');
      return session.run('return window.__keys > 0;');
    }, { interval: 200, what: 'keys reaching the field' });
    // One key (or chord) at a time, each sent once the field has received the one before: the order
    // holds however slow the machine is.
    const released = () => session.run('return window.__released;');
    const type = async (key) => {
      const before = await released();
      press(key);
      await waitFor(async () => (await released()) > before, { what: `the key ${key}` });
    };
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
      for (const key of keys) await type(key);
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
