// Self-update in the real window: an installed test host offers 0.3.0, shows the download's
// progress, installs the package and restarts into the new version (a stand-in executable that
// records how it was started), without replaying the deep link of the first launch.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';
import { arch } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { newSession, startDriver, waitFor } from './webdriver.mjs';

const work = mkdtempSync(join(process.env.NORBELA_TEST_OUTPUT ?? '/tmp', 'norbela-update-'));
after(() => rmSync(work, { recursive: true, force: true }));

const platform = `linux-${arch() === 'x64' ? 'x86_64' : 'aarch64'}-app`;

// <work>/app/norbela: an installation of the test host, version 0.2.0.
function installTestHost() {
  const root = join(work, 'app', 'norbela');
  mkdirSync(join(root, 'bin'), { recursive: true });
  mkdirSync(join(root, 'share', 'norbela'), { recursive: true });
  try {
    linkSync(process.env.NORBELA_UPDATE_TEST_HOST, join(root, 'bin', 'norbela'));
  } catch {
    copyFileSync(process.env.NORBELA_UPDATE_TEST_HOST, join(root, 'bin', 'norbela'));
    chmodSync(join(root, 'bin', 'norbela'), 0o755);
  }
  writeFileSync(join(root, 'share', 'norbela', 'version'), '0.2.0\n');
  return root;
}

// The 0.3.0 package, signed by a key made for this test; its executable records its start.
function signedPackage(startLog) {
  const tree = join(work, 'tree', 'norbela');
  mkdirSync(join(tree, 'bin'), { recursive: true });
  mkdirSync(join(tree, 'share', 'norbela'), { recursive: true });
  writeFileSync(join(tree, 'bin', 'norbela'), `#!/bin/sh\necho "0.3.0 $0 $*" >> '${startLog}'\n`, { mode: 0o755 });
  writeFileSync(join(tree, 'share', 'norbela', 'version'), '0.3.0\n');
  writeFileSync(join(tree, 'share', 'norbela', 'data.bin'), randomBytes(3 << 20)); // room for a visible progress
  const file = join(work, 'norbela-0.3.0.tar.gz');
  execFileSync('tar', ['-C', join(work, 'tree'), '-czf', file, 'norbela']);
  execFileSync('minisign', ['-G', '-W', '-p', join(work, 'test.pub'), '-s', join(work, 'test.key')], { stdio: 'ignore' });
  execFileSync('minisign', ['-S', '-s', join(work, 'test.key'), '-m', file, '-x', `${file}.minisig`,
    '-t', `version:0.3.0 platform:${platform}`], { stdio: 'ignore' });
  return {
    bytes: readFileSync(file),
    signature: readFileSync(`${file}.minisig`, 'utf8'),
    pubkey: readFileSync(join(work, 'test.pub')).toString('base64'),
  };
}

// Serves the manifest and the package; the package's second half waits for `release()`.
async function releaseServer(pkg) {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const server = createServer(async (request, response) => {
    if (request.url === '/releases/latest.json') {
      const url = `http://127.0.0.1:${server.address().port}/releases/norbela-0.3.0.tar.gz`;
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify({ version: '0.3.0', notes: 'Caisse plus rapide.', platforms: { [platform]: { url, signature: pkg.signature } } }));
    } else if (request.url === '/releases/norbela-0.3.0.tar.gz') {
      response.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': pkg.bytes.length });
      const half = Math.floor(pkg.bytes.length / 2);
      response.write(pkg.bytes.subarray(0, half));
      await held;
      response.end(pkg.bytes.subarray(half));
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, release, endpoint: `http://127.0.0.1:${server.address().port}/releases/latest.json` };
}

test('the prompt appears, the bar moves, and the new version starts without the deep link', { timeout: 150000 }, async () => {
  const root = installTestHost();
  const startLog = join(work, 'started.log');
  const pkg = signedPackage(startLog);
  const releases = await releaseServer(pkg);
  const driver = await startDriver({
    NORBELA_PROFILE_DIR: join(work, 'profile'),
    NORBELA_TEST_UPDATE_ENDPOINT: releases.endpoint,
    NORBELA_TEST_UPDATE_PUBKEY: pkg.pubkey,
  });
  try {
    const session = await newSession(driver, ['--automation', 'norbela://connexion'], join(root, 'bin', 'norbela'));
    await session.waitReady();
    const panel = `return document.querySelector('[data-testid="update-prompt"]')?.innerText ?? null;`;
    const offer = await waitFor(() => session.run(panel), { timeout: 30000, what: 'the update prompt' });
    assert.match(offer, /Nouvelle version disponible/);
    assert.match(offer, /Norbela 0\.3\.0 est disponible\. Vous pouvez l'installer maintenant ou continuer à utiliser la version actuelle\./);

    await session.click(await session.find('[data-testid="update-prompt"] button:last-of-type'));
    const progress = `const bar = document.querySelector('[role="progressbar"]');
      return bar ? [Number(bar.getAttribute('aria-valuenow')), document.querySelector('[data-testid="update-prompt"]').innerText] : null;`;
    const [midway, text] = await waitFor(async () => {
      const state = await session.run(progress);
      return state && state[0] > 0 && state;
    }, { timeout: 30000, what: 'the progress bar to move' });
    assert.ok(midway > 0 && midway < 100, `midway at ${midway} %`);
    assert.match(text, /Mise à jour de Norbela/);
    assert.match(text, /Téléchargement de la version 0\.3\.0…/);
    assert.match(text, new RegExp(`${midway} %`));
    releases.release();

    const started = await waitFor(() => existsSync(startLog) && readFileSync(startLog, 'utf8'), { timeout: 30000, what: 'the new version to start' });
    assert.equal(started.trim(), `0.3.0 ${join(root, 'bin', 'norbela')} --automation`);
    assert.equal(readFileSync(join(root, 'share', 'norbela', 'version'), 'utf8'), '0.3.0\n');
  } finally {
    releases.release();
    releases.server.close();
    await driver.stop();
  }
});
