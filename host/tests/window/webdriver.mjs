// A small W3C WebDriver client over fetch, driving the real norbela binary through WebKitWebDriver.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

export const HOST_BINARY = process.env.NORBELA_HOST_BINARY;

// WebDriver codes of the special keys the tests press.
export const KEYS = { control: '\uE009', end: '\uE010', f11: '\uE03B' };

// A key chord: modifiers held while `key` is pressed, e.g. chord(KEYS.control, 'a').
export function chord(...keys) {
  const last = keys.at(-1);
  const held = keys.slice(0, -1);
  return [...held.map((k) => ['down', k]), ['down', last], ['up', last], ...held.reverse().map((k) => ['up', k])];
}

// A free TCP port on the loopback interface.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// Polls `probe` until it returns a truthy value or the deadline passes. The deadline is generous: it
// is only reached when something is wrong, and a busy machine must not be taken for a fault.
export async function waitFor(probe, { timeout = 30000, interval = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

// Starts WebKitWebDriver with `env` added to the environment the host will inherit.
export async function startDriver(env = {}) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; if (process.env.NORBELA_TEST_VERBOSE) process.stderr.write(chunk); });
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${base}/status`)).ok, { what: 'WebKitWebDriver' });
  return {
    base,
    get stderr() { return stderr; },
    async stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      await exited;
    },
  };
}

async function command(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
  return answer.value;
}

export async function newSession(driver, args = ['--automation'], binary = HOST_BINARY) {
  const value = await command(driver.base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
  });
  const url = `/session/${value.sessionId}`;
  const call = (method, path = '', body) => command(driver.base, method, `${url}${path}`, body);
  const session = {
    capabilities: value.capabilities,
    navigate: (to) => call('POST', '/url', { url: to }),
    url: () => call('GET', '/url'),
    // Runs `body` (a function body; may await) in the page and returns its result.
    run: (body, ...args) =>
      call('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
                 (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
                   .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message || error) }));`,
        args,
      }).then((r) => {
        if (!r.ok) throw new Error(`page script failed: ${r.error}`);
        return r.value;
      }),
    windowRect: () => call('GET', '/window/rect'),
    setWindowRect: (rect) => call('POST', '/window/rect', rect),
    windowHandles: () => call('GET', '/window/handles'),
    switchTo: (handle) => call('POST', '/window', { handle }),
    // Scripts then run in the document's frame of that index, or in the top document when null.
    switchToFrame: (index) => call('POST', '/frame', { id: index }),
    screenshot: () => call('GET', '/screenshot'),
    // W3C key actions; `keys` is a list of ['down'|'up', key] pairs (e.g. ['down', KEYS.control]).
    keys: async (keys) => {
      await call('POST', '/actions', {
        actions: [{ type: 'key', id: 'keyboard', actions: keys.map(([kind, value]) => ({ type: kind === 'down' ? 'keyDown' : 'keyUp', value })) }],
      });
      await call('DELETE', '/actions');
    },
    find: (css) => call('POST', '/element', { using: 'css selector', value: css }).then((e) => Object.values(e)[0]),
    click: (element) => call('POST', `/element/${element}/click`, {}),
    type: (element, text) => call('POST', `/element/${element}/value`, { text }),
    alertText: () => call('GET', '/alert/text'),
    acceptAlert: () => call('POST', '/alert/accept', {}),
    dismissAlert: () => call('POST', '/alert/dismiss', {}),
    close: () => call('DELETE'),
    async waitReady(pathname) {
      await waitFor(
        async () => {
          const state = await session.run('return [document.readyState, location.pathname];');
          return state[0] === 'complete' && (!pathname || state[1] === pathname);
        },
        { what: `page ready${pathname ? ` on ${pathname}` : ''}` },
      );
    },
  };
  return session;
}
