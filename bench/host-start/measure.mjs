// Start time and memory of the norbela host against the same built interface in Chromium's app
// mode, both under the X display of the caller (run.sh wraps this in xvfb-run).
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

const [hostBinary, uiDir, runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
const SETTLE_MS = 2000;
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.webp': 'image/webp', '.ico': 'image/x-icon',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json' };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function descendants(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch { /* gone */ }
  }
  const all = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    all.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return all;
}

// CPU seconds (user + system) spent so far by the process and its descendants that are alive:
// less sensitive than the wall time to other work on a shared machine.
function cpuSeconds(root) {
  const ticksPerSecond = 100;
  let ticks = 0;
  for (const pid of descendants(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* gone */ }
  }
  return ticks / ticksPerSecond;
}

function pssKiB(root) {
  let total = 0;
  const names = [];
  for (const pid of descendants(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      total += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      names.push(readFileSync(`/proc/${pid}/comm`, 'utf8').trim());
    } catch { /* gone */ }
  }
  return { total, names };
}

async function stop(child) {
  if (child.exitCode !== null) return;
  const exited = new Promise((r) => child.once('exit', r));
  try { process.kill(-child.pid, 'SIGTERM'); } catch { child.kill('SIGTERM'); }
  await Promise.race([exited, sleep(5000)]);
  try { process.kill(-child.pid, 'SIGKILL'); } catch { /* done */ }
}

async function runHost() {
  const profile = mkdtempSync(join(tmpdir(), 'norbela-bench-'));
  const started = performance.now();
  const child = spawn(hostBinary, [], { detached: true, stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, NORBELA_PROFILE_DIR: profile, NORBELA_TRACE_STARTUP: '1' } });
  let buffer = '';
  const ready = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`host not ready: ${buffer}`)), 30000);
    child.stderr.on('data', (chunk) => {
      buffer += chunk;
      if (buffer.includes('startup: page scripts done')) { clearTimeout(timer); resolve(performance.now() - started); }
    });
  });
  const cpu = cpuSeconds(child.pid);
  await sleep(SETTLE_MS);
  const memory = pssKiB(child.pid);
  await stop(child);
  rmSync(profile, { recursive: true, force: true });
  const lines = buffer.split('\n').filter((line) => /^startup: \+/.test(line));
  const steps = lines.slice(0, lines.findIndex((line) => line.endsWith('page scripts done')) + 1);
  return { seconds: ready / 1000, cpu, memory, steps };
}

async function serveInterface() {
  let onReady = () => {};
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path === '/__ready') { onReady(); response.end('ok'); return; }
    let file = normalize(join(uiDir, path));
    if (!file.startsWith(uiDir)) { response.statusCode = 400; response.end(); return; }
    let body;
    try { body = readFileSync(file); } catch { file = join(uiDir, 'index.html'); body = readFileSync(file); }
    if (file.endsWith('index.html')) {
      // The same marker as the host's: once the page's scripts have run.
      body = body.toString().replace('</head>',
        `<script>addEventListener('DOMContentLoaded', () => fetch('/__ready'))</script></head>`);
    }
    response.setHeader('Content-Type', TYPES[extname(file)] ?? 'application/octet-stream');
    response.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { server, port: server.address().port, waitReady: () => new Promise((r) => { onReady = r; }) };
}

async function runChromium(site) {
  const profile = mkdtempSync(join(tmpdir(), 'norbela-bench-chromium-'));
  const readyPromise = site.waitReady();
  const started = performance.now();
  const child = spawn('/usr/bin/chromium', [`--app=http://127.0.0.1:${site.port}/`, `--user-data-dir=${profile}`,
    '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run',
    '--disable-sync', '--window-size=1440,900', '--no-default-browser-check', '--password-store=basic'],
  { detached: true, stdio: 'ignore' });
  const ready = await Promise.race([readyPromise.then(() => performance.now() - started), sleep(30000).then(() => null)]);
  if (ready === null) throw new Error('chromium not ready');
  const cpu = cpuSeconds(child.pid);
  await sleep(SETTLE_MS);
  const memory = pssKiB(child.pid);
  await stop(child);
  rmSync(profile, { recursive: true, force: true });
  return { seconds: ready / 1000, cpu, memory };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const site = await serveInterface();
const host = [];
const chromium = [];
for (let i = 0; i < runs; i++) {
  host.push(await runHost());
  chromium.push(await runChromium(site));
}
site.server.close();

const summary = (label, list) => {
  const seconds = median(list.map((r) => r.seconds));
  const mib = median(list.map((r) => r.memory.total)) / 1024;
  const cpu = median(list.map((r) => r.cpu));
  console.log(`${label.padEnd(10)} median start ${seconds.toFixed(3)} s   CPU to ready ${cpu.toFixed(2)} s   ` +
    `median total PSS ${mib.toFixed(1)} MiB   ` +
    `(${list.at(-1).memory.names.length} processes: ${[...new Set(list.at(-1).memory.names)].join(', ')})`);
  return { seconds, mib, cpu };
};
const h = summary('norbela', host);
const c = summary('chromium', chromium);
console.log(`ratio host/chromium: start ${(h.seconds / c.seconds).toFixed(2)}, CPU ${(h.cpu / c.cpu).toFixed(2)}, ` +
  `memory ${(h.mib / c.mib).toFixed(2)}`);
console.log(`norbela's steps in its last launch (seconds since the process was created):\n  ${host.at(-1).steps.join('\n  ')}`);
console.log(`goals: start <= 0.35 s: ${h.seconds <= 0.35 ? 'met' : 'NOT met'}; total PSS <= 220 MiB: ${h.mib <= 220 ? 'met' : 'NOT met'}`);
