// Adds up the JUnit reports of every test layer and prints one closing line
// "N passed, N failed, N skipped": a test that did not run (a missing tool, a skipped case) counts as
// skipped, never as passed. The failed tests are named just above that line, so that the end of a long log
// tells which ones they were. Exits 1 when a test failed.
import { readFileSync } from 'node:fs';

let passed = 0, failed = 0, skipped = 0;
const failedNames = [];
const entities = { quot: '"', amp: '&', lt: '<', gt: '>', apos: "'" };
const attr = (tag, name) => (tag.match(new RegExp(`\\b${name}="([^"]*)"`))?.[1] ?? '')
  .replace(/&(quot|amp|lt|gt|apos);/g, (_, e) => entities[e]);
for (const file of process.argv.slice(2)) {
  const xml = readFileSync(file, 'utf8');
  let p = 0, f = 0, s = 0;
  for (const m of xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const body = m[2] ?? '';
    if (/<(failure|error)\b/.test(body)) {
      f++;
      const open = m[0].slice(0, m[0].indexOf('>') + 1);
      failedNames.push(`${file.split('/').pop()}: ${[attr(open, 'classname'), attr(open, 'name')].filter(Boolean).join(' › ')}`);
    }
    else if (/<skipped\b/.test(body) || /status="(notrun|disabled|skipped)"/.test(m[0])) s++;
    else p++;
  }
  console.log(`  ${file.split('/').pop()}: ${p} réussis, ${f} échoués, ${s} ignorés`);
  passed += p; failed += f; skipped += s;
}
for (const name of failedNames) console.log(`  ÉCHEC ${name}`);
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed > 0 ? 1 : 0);
