// Adds up the JUnit reports of every test layer and prints one closing line
// "N passed, N failed, N skipped": a test that did not run (a missing tool, a skipped case) counts as
// skipped, never as passed. Exits 1 when a test failed.
import { readFileSync } from 'node:fs';

let passed = 0, failed = 0, skipped = 0;
for (const file of process.argv.slice(2)) {
  const xml = readFileSync(file, 'utf8');
  let p = 0, f = 0, s = 0;
  for (const m of xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const body = m[2] ?? '';
    if (/<(failure|error)\b/.test(body)) f++;
    else if (/<skipped\b/.test(body) || /status="(notrun|disabled|skipped)"/.test(m[0])) s++;
    else p++;
  }
  console.log(`  ${file.split('/').pop()}: ${p} réussis, ${f} échoués, ${s} ignorés`);
  passed += p; failed += f; skipped += s;
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed > 0 ? 1 : 0);
