import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { jsPDF } from 'jspdf';
import { drawTimetable, pdfText } from './timetablePdf';
import type { TimetableEntry } from './timetable.types';

const courses = ['Mathématiques', 'Français', 'Anglais', 'Histoire-Géographie', 'Physique-Chimie', 'SVT', 'EPS', 'Philosophie'];
const teachers = ['Reine Agossou', 'Serge Hounkpatin', 'Paul Dansou', 'Marcel Hounsa'];

/** A full week: six days of five two-hour slots, plus a sub-group slot beside a whole-class one and a joint course. */
function fullWeek(): TimetableEntry[] {
  const week: TimetableEntry[] = [];
  for (let day = 1; day <= 6; day++)
    for (let k = 0; k < 5; k++) {
      const start = 7 + 2 * k + (k >= 3 ? 1 : 0);
      week.push({
        id: `${day}-${k}`,
        dayOfWeek: day,
        startTime: `${String(start).padStart(2, '0')}:00:00`,
        endTime: `${String(start + 2).padStart(2, '0')}:00:00`,
        course: { id: `c${(day + k) % courses.length}`, name: courses[(day + k) % courses.length] },
        teacher: { fullname: teachers[(day * k) % teachers.length] },
        group: null,
      });
    }
  week.push({ id: 'g', dayOfWeek: 3, startTime: '07:00', endTime: '09:00', course: { id: 'i', name: 'Informatique' }, teacher: { fullname: 'Ŋɔnɔ Kpɛtɔ' }, group: { id: 'g1', name: 'Atelier B' } });
  week.push({ id: 'j', dayOfWeek: 6, startTime: '18:00', endTime: '19:00', course: { id: 'p', name: 'Philosophie' }, teacher: null, group: null, jointWith: [{ fullName: 'Terminale D 2' }] });
  return week;
}

const folder = mkdtempSync(join(tmpdir(), 'timetable-pdf-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

function writePdf(entries: TimetableEntry[], title: string): { path: string; bytes: number } {
  const pdf = new jsPDF({ orientation: 'landscape', unit: 'mm', format: 'a4', compress: true });
  drawTimetable(pdf, entries, title);
  const bytes = Buffer.from(pdf.output('arraybuffer'));
  const path = join(folder, `${title.replace(/\W+/g, '-')}.pdf`);
  writeFileSync(path, bytes);
  return { path, bytes: bytes.length };
}

describe('timetable PDF', () => {
  it('is one light A4 landscape page whose text can be read', () => {
    const { path, bytes } = writePdf(fullWeek(), '6ème A — Atelier B');
    // Text and boxes: a few kilobytes, far below a picture of the page.
    expect(bytes).toBeLessThan(60_000);
    const info = execFileSync('pdfinfo', [path]).toString();
    expect(info).toMatch(/Pages:\s+1\n/);
    expect(info).toMatch(/Page size:\s+841\.89 x 595\.28 pts \(A4\)/);
    const text = execFileSync('pdftotext', ['-layout', path, '-']).toString();
    for (const shown of ['Emploi du temps - 6ème A — Atelier B', 'Lundi', 'Samedi', '07:00', '18:00', 'Mathématiques', 'Histoire-Géographie', 'Reine Agossou', '14:00 - 16:00', 'Groupe Atelier B', 'Avec Terminale D 2'])
      expect(text).toContain(shown);
    // Letters the document's fonts lack are replaced, never drawn as other letters.
    expect(text).toContain('??n? Kp?t?');
  });

  it('keeps a slot too short for all its lines to the lines that fit', () => {
    const text = (entries: TimetableEntry[]) => execFileSync('pdftotext', [writePdf(entries, 'Court').path, '-']).toString();
    const short = text([{ id: 's', dayOfWeek: 1, startTime: '07:00', endTime: '07:30', course: { id: 'c', name: 'Anglais' }, teacher: { fullname: 'Awa Dossou' }, group: null }]);
    expect(short).toContain('Anglais');
    expect(short).not.toContain('07:00 - 07:30');
  });
});

describe('text of the document', () => {
  it.each([
    ['Éducation physique « EPS »', 'Éducation physique « EPS »'],
    ['Œuvre – 1ère', 'Œuvre – 1ère'],
    ['Gbɛ̃ ŋ', 'Gb?? ?'],
    ['Ő  Ű', 'O U'],
    ['👥 Atelier', 'Atelier'],
  ])('%j is written %j', (given, written) => {
    expect(pdfText(given)).toBe(written);
  });
});
