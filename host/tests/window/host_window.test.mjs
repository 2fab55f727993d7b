// Real-window tests: the norbela binary under Xvfb, driven by WebKitWebDriver. They rely only on
// the host's own behaviour (location, readyState, the bridge objects), not on the interface's texts.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { newSession, startDriver, waitFor } from './webdriver.mjs';

const profiles = [];
function freshFolder(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  profiles.push(dir);
  return dir;
}
after(() => profiles.forEach((dir) => rmSync(dir, { recursive: true, force: true })));

// A default web browser for the session (XDG desktop entry and mimeapps.list) that only writes down
// each address the host hands to it, one a line, in `<dir>/opened`.
function fakeBrowser() {
  const dir = freshFolder('norbela-browser-');
  const opened = join(dir, 'opened');
  const script = join(dir, 'browser');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(dir, 'data', 'applications'), { recursive: true });
  mkdirSync(join(dir, 'config'), { recursive: true });
  writeFileSync(join(dir, 'data', 'applications', 'norbela-test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Navigateur de test\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`);
  writeFileSync(join(dir, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=norbela-test-browser.desktop\nx-scheme-handler/https=norbela-test-browser.desktop\n');
  return {
    env: { XDG_DATA_HOME: join(dir, 'data'), XDG_CONFIG_HOME: join(dir, 'config') },
    opened: () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []),
  };
}

// One host for the tests that only look at one running window.
describe('one running window', { timeout: 120000 }, () => {
  let driver;
  let session;
  const downloads = freshFolder('norbela-downloads-');
  const browser = fakeBrowser();

  before(async () => {
    driver = await startDriver({ NORBELA_PROFILE_DIR: freshFolder('norbela-profile-'), NORBELA_DOWNLOAD_DIR: downloads, ...browser.env });
    session = await newSession(driver);
    await session.waitReady();
    // A picture of the window for people to look at (WebDriver screenshots can stall under Xvfb
    // once the page is idle, so this is best effort and taken at once).
    const shot = await Promise.race([session.screenshot(), new Promise((r) => setTimeout(() => r(null), 5000))]);
    if (shot) writeFileSync(join(process.env.NORBELA_TEST_OUTPUT ?? tmpdir(), 'norbela-window.png'), Buffer.from(shot, 'base64'));
  });
  after(async () => {
    await session?.close().catch(() => {});
    await driver?.stop();
  });

  test('opens on the interface with the bridge, even with no server reachable', async () => {
    const page = await session.run(`return {
      href: performance.getEntriesByType('navigation')[0].name,
      bridge: typeof window.__NORBELA__?.invoke,
      apiBase: window.__NORBELA_API_BASE__,
      shown: document.body.innerText.trim().length > 0,
      modules: document.querySelectorAll('script[type=module]').length,
    };`);
    assert.equal(page.href, 'app://localhost/');
    assert.equal(page.bridge, 'function');
    assert.match(page.apiBase, /^https?:\/\//);
    assert.ok(page.shown, 'something is shown in the window');
  });

  test('the bridge answers can_self_update (false outside an installation) and refuses what is not allowed', async () => {
    const answers = await session.run(`
      const outcome = (p) => p.then((v) => ({ ok: true, v }), (e) => ({ ok: false, v: e.message }));
      const b = window.__NORBELA__;
      return [
        await outcome(b.invoke('can_self_update')),
        await outcome(b.invoke('can_self_update', { force: false, extra: [1, 2] })),
        await outcome(b.invoke('plugin:shell|open', { path: '/bin/sh' })),
        await outcome(b.invoke('plugin:updater|check')),
        await outcome(b.invoke('plugin:resources|close', { rid: 12345 })),
      ];`);
    // This executable is not an installation (it runs from the build folder): it cannot replace
    // itself, and the shipped executable fetches its releases over HTTPS only.
    assert.equal(answers[3].ok, false);
    assert.match(answers[3].v, /HTTPS exigé|serveur de mises à jour/);
    answers[3] = { ok: false, v: '(checked above)' };
    assert.deepEqual(answers, [
      { ok: true, v: false },
      { ok: true, v: false },
      { ok: false, v: 'commande non autorisée : plugin:shell|open' },
      { ok: false, v: '(checked above)' },
      { ok: false, v: 'ressource inconnue : 12345' },
    ]);
    // A malformed message is answered with its reason (the page's bridge logs an answer nobody waits
    // for), and the bridge keeps serving.
    const malformed = await session.run(`
      const logged = [];
      const original = console.error;
      console.error = (...values) => { logged.push(values.join(' ')); original(...values); };
      try {
        window.webkit.messageHandlers.norbela.postMessage('{"id": 99999}');
        const deadline = Date.now() + 30000;
        while (!logged.length && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
      } finally {
        console.error = original;
      }
      return { logged, next: await window.__NORBELA__.invoke('can_self_update') };`);
    assert.deepEqual(malformed, { logged: ['Norbela : message invalide : « cmd » doit être un nom de commande'], next: false });
  });

  test('a deep route loads the interface and survives a reload; a missing script is a 404', async () => {
    // The interface may change its address once loaded (its own routing), so the address the
    // window loaded is read from the navigation entry.
    const loaded = `const entry = performance.getEntriesByType('navigation')[0];
      return document.readyState === 'complete' && entry ? [entry.name, entry.type, typeof window.__NORBELA__] : null;`;
    await session.navigate('app://localhost/enseignant/dashboard');
    const first = await waitFor(() => session.run(loaded), { what: 'the deep route' });
    assert.deepEqual(first, ['app://localhost/enseignant/dashboard', 'navigate', 'object']);
    const same = await session.run(`
      const index = await (await fetch('/index.html')).text();
      const deep = await (await fetch('/enseignant/dashboard')).text();
      return { same: index === deep, missing: (await fetch('/assets/nope-123.js')).status };`);
    assert.deepEqual(same, { same: true, missing: 404 });
    await session.run(`history.replaceState(null, '', '/enseignant/dashboard'); setTimeout(() => location.reload(), 0); return true;`);
    const reloaded = await waitFor(async () => {
      const state = await session.run(loaded);
      return state && state[1] === 'reload' && state;
    }, { what: 'the reload' });
    assert.deepEqual(reloaded, ['app://localhost/enseignant/dashboard', 'reload', 'object']);
    await session.navigate('app://localhost/');
    await session.waitReady();
  });

  test('the policy blocks other hosts but shows blob: and data: images', async () => {
    const result = await session.run(`
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective + ' ' + e.blockedURI));
      const other = await fetch('http://127.0.0.2:9/x').then(() => 'loaded', () => 'blocked');
      const server = window.__NORBELA_API_BASE__ + '/api/health';
      await fetch(server).catch(() => {});
      const load = (src) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve(img.naturalWidth);
        img.onerror = () => resolve(0);
        img.src = src;
      });
      const canvas = document.createElement('canvas');
      canvas.width = 3; canvas.height = 2;
      const blob = await new Promise((r) => canvas.toBlob(r, 'image/png'));
      const blobWidth = await load(URL.createObjectURL(blob));
      const dataWidth = await load(canvas.toDataURL('image/png'));
      const remoteImage = await load('http://127.0.0.2:9/x.png');
      // The violation reports are queued as tasks: wait for both (or the deadline).
      const reported = (directive) => violations.some((v) => v.startsWith(directive + ' http://127.0.0.2:9'));
      const deadline = Date.now() + 30000;
      while (!(reported('connect-src') && reported('img-src')) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
      return { other, blobWidth, dataWidth, remoteImage, violations, server };`);
    assert.equal(result.other, 'blocked');
    assert.equal(result.blobWidth, 3);
    assert.equal(result.dataWidth, 3);
    assert.equal(result.remoteImage, 0);
    assert.ok(result.violations.some((v) => v.startsWith('connect-src http://127.0.0.2:9')), result.violations.join());
    assert.ok(result.violations.some((v) => v.startsWith('img-src http://127.0.0.2:9')), result.violations.join());
    assert.ok(!result.violations.some((v) => v.includes(new URL(result.server).host)), 'the server is admitted');
  });

  test('other addresses go to the default browser and never load in the window', async () => {
    const before = (await session.windowHandles()).length;
    await session.run(`window.open('https://example.org/ouvert'); return true;`);
    await session.run(`const a = document.createElement('a'); a.href = 'https://example.org/lien'; document.body.append(a); a.click(); a.remove(); return true;`);
    // The host decides and hands each address over in one step: once the browser has both, the
    // window has refused them.
    const opened = await waitFor(() => browser.opened().length >= 2 && browser.opened(), { what: 'the addresses handed to the browser' });
    assert.deepEqual(opened.sort(), ['https://example.org/lien', 'https://example.org/ouvert']);
    assert.equal((await session.windowHandles()).length, before);
    assert.match(await session.url(), /^app:\/\/localhost\//);
  });

  test('a downloaded blob lands in the Downloads folder without overwriting', async () => {
    const names = () => readdirSync(downloads).sort().join(' | ');
    // The second download starts once the first has landed.
    for (const [note, expected] of [[1, 'releve.txt'], [2, 'releve (1).txt | releve.txt']]) {
      await session.run(`
        const a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob(['note ' + args[0]], { type: 'text/plain' }));
        a.download = 'releve.txt';
        document.body.append(a); a.click(); a.remove();
        return true;`, note);
      await waitFor(() => names() === expected, { what: `the downloaded files ${expected}` });
    }
    assert.deepEqual(['releve.txt', 'releve (1).txt'].map((n) => readFileSync(join(downloads, n), 'utf8')), ['note 1', 'note 2']);
  });

  test('a blob: PDF opens in a new window', async () => {
    const main = (await session.windowHandles())[0];
    await session.run(`
      const pdf = '%PDF-1.4\\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj 2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj 3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]>>endobj\\ntrailer<</Root 1 0 R>>';
      window.open(URL.createObjectURL(new Blob([pdf], { type: 'application/pdf' })));
      return true;`);
    const handles = await waitFor(async () => {
      const all = await session.windowHandles();
      return all.length === 2 && all;
    }, { what: 'the PDF window' });
    const pdfWindow = handles.find((h) => h !== main);
    await session.switchTo(pdfWindow);
    await waitFor(async () => (await session.url()).startsWith('blob:app://localhost/'), { what: 'the PDF address' });
    assert.equal(await session.run('return document.contentType;'), 'application/pdf');
    await session.switchTo(main);
  });

  // Last: a resize makes later screenshots of this session unreliable under Xvfb.
  test('first window is 1440 x 900 and cannot be made smaller than 1024 x 700', async () => {
    const initial = await session.run('return [innerWidth, innerHeight];');
    assert.deepEqual(initial, [1440, 900]);
    await session.setWindowRect({ width: 800, height: 500 });
    const rect = await session.windowRect();
    assert.ok(rect.width >= 1024 && rect.height >= 700, JSON.stringify(rect));
    const inner = await session.run('return [innerWidth, innerHeight];');
    assert.deepEqual(inner, [1024, 700]);
  });
});

test('localStorage survives a restart, sessionStorage does not', { timeout: 120000 }, async () => {
  const profile = freshFolder('norbela-restart-');
  const driver = await startDriver({ NORBELA_PROFILE_DIR: profile });
  try {
    const first = await newSession(driver);
    await first.waitReady();
    await first.run(`localStorage.setItem('norbela-test', 'garde'); sessionStorage.setItem('norbela-test', 'oublie'); return true;`);
    await first.close();
    const second = await newSession(driver);
    await second.waitReady();
    const stored = await second.run(`return [localStorage.getItem('norbela-test'), sessionStorage.getItem('norbela-test')];`);
    await second.close();
    assert.deepEqual(stored, ['garde', null]);
  } finally {
    await driver.stop();
  }
});

test('a norbela:// deep link opens the window on its route', { timeout: 60000 }, async () => {
  const driver = await startDriver({ NORBELA_PROFILE_DIR: freshFolder('norbela-link-') });
  try {
    const session = await newSession(driver, ['--automation', 'norbela://reset-password/jeton-123']);
    await session.waitReady();
    assert.equal(await session.run(`return performance.getEntriesByType('navigation')[0].name;`),
      'app://localhost/reset-password/jeton-123');
    await session.close();
  } finally {
    await driver.stop();
  }
});
