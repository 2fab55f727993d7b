// Client benchmarks: (a) compressed size of what the sign-in screen loads, (b) restore time of a saved
// cache of 500 queries. Prints one JSON line per figure and a short summary.
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { readFileSync, existsSync, statSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';

const [clientDir, distDir, restoreDir] = process.argv.slice(2);
const require = createRequire(join(clientDir, 'package.json'));
const { chromium } = require('@playwright/test');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.webp': 'image/webp', '.png': 'image/png', '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.ico': 'image/x-icon' };

/** A static server with the single-page fallback; /api answers 503 so the page stays on the sign-in screen. */
function serve(root) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path.startsWith('/api/')) {
      res.writeHead(503, { 'Content-Type': 'application/json' });
      return res.end('{"message":"indisponible"}');
    }
    let file = normalize(join(root, path));
    if (!file.startsWith(root) || !existsSync(file) || statSync(file).isDirectory()) file = join(root, 'index.html');
    if (!existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'],
});

// (a) What the sign-in screen loads.
const app = await serve(distDir);
const page = await browser.newPage();
const loaded = new Set();
page.on('response', (r) => {
  const url = new URL(r.url());
  if (/\.(js|css)$/.test(url.pathname)) loaded.add(url.pathname);
});
await page.goto(`http://127.0.0.1:${app.address().port}/`);
await page.getByRole('heading', { name: 'Bienvenue', exact: true }).waitFor({ timeout: 30_000 });
await page.waitForLoadState('networkidle');
let raw = 0, gzip = 0, brotli = 0;
for (const path of loaded) {
  const bytes = readFileSync(join(distDir, path));
  raw += bytes.length;
  gzip += gzipSync(bytes, { level: 9 }).length;
  brotli += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}
await page.close();
app.close();
const kb = (n) => Math.round((n / 1024) * 10) / 10;
const size = { bench: 'sign-in-load', files: loaded.size, rawKB: kb(raw), gzipKB: kb(gzip), brotliKB: kb(brotli), limitKB: 200, withinLimit: brotli <= 200 * 1024 };
console.log(JSON.stringify(size));

// (b) Restore of a saved cache of 500 queries.
const bench = await serve(restoreDir);
const restorePage = await browser.newPage();
await restorePage.goto(`http://127.0.0.1:${bench.address().port}/restore.html`);
const result = await restorePage.evaluate(() => window.benchResult);
bench.close();
console.log(JSON.stringify({ bench: 'cache-restore-500', ...result, medianMs: Math.round(result.medianMs * 10) / 10, minMs: Math.round(result.minMs * 10) / 10, maxMs: Math.round(result.maxMs * 10) / 10 }));

await browser.close();
console.log(`Écran de connexion : ${size.files} fichiers, ${size.brotliKB} Ko en Brotli (${size.gzipKB} Ko en gzip), limite 200 Ko.`);
console.log(`Restauration de ${result.queries} requêtes : médiane ${Math.round(result.medianMs)} ms sur ${result.runs} essais.`);
