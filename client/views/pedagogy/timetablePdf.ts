import type { jsPDF as JsPdf } from 'jspdf';
import { saveDocument } from '@/core/api';
import type { TimetableEntry } from './timetable.types';
import { GRID_DAYS, HOUR_LABELS, courseColor, layoutDay, shortTime, verticalPlacement, type CourseColor } from './timetableLayout';

/** A4 landscape, in millimetres. */
const PAGE_WIDTH = 297;
const PAGE_HEIGHT = 210;
const MARGIN = 10;
const TITLE_BASELINE = 16;
const GRID_TOP = 23;
const HEADER_HEIGHT = 8;
const HOUR_COLUMN = 16;
/** Room above the first hour line and below the last one, as on screen. */
const BODY_PADDING = 2.5;
const GRID_WIDTH = PAGE_WIDTH - 2 * MARGIN;
const BODY_TOP = GRID_TOP + HEADER_HEIGHT + BODY_PADDING;
const BODY_HEIGHT = PAGE_HEIGHT - MARGIN - BODY_PADDING - BODY_TOP;
const DAY_WIDTH = (GRID_WIDTH - HOUR_COLUMN) / GRID_DAYS.length;
const SLOT_TEXT_PT = 7;
const LINE_HEIGHT = 2.9;
const PT_TO_MM = 25.4 / 72;

type Rgb = [number, number, number];
const SLATE = { 50: [248, 250, 252], 200: [226, 232, 240], 500: [100, 116, 139], 600: [71, 85, 105], 900: [15, 23, 42] } satisfies Record<number, Rgb>;

/** The on-screen colours of the course blocks: background, border, text. */
const COLORS: Record<CourseColor, { fill: Rgb; border: Rgb; text: Rgb }> = {
  blue: { fill: [219, 234, 254], border: [147, 197, 253], text: [30, 58, 138] },
  green: { fill: [220, 252, 231], border: [134, 239, 172], text: [20, 83, 45] },
  yellow: { fill: [254, 249, 195], border: [253, 224, 71], text: [113, 63, 18] },
  purple: { fill: [243, 232, 255], border: [216, 180, 254], text: [88, 28, 135] },
  pink: { fill: [252, 231, 243], border: [249, 168, 212], text: [131, 24, 67] },
  indigo: { fill: [224, 231, 255], border: [165, 180, 252], text: [49, 46, 129] },
  orange: { fill: [255, 237, 213], border: [253, 186, 116], text: [124, 45, 18] },
  teal: { fill: [204, 251, 241], border: [94, 234, 212], text: [19, 78, 74] },
  grey: { fill: [241, 245, 249], border: [203, 213, 225], text: [51, 65, 85] },
};

// The characters the PDF's built-in fonts can draw (Windows-1252), beyond ASCII and Latin-1.
const WIN_ANSI_EXTRA = new Set('€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ');
const drawable = (c: string) => {
  const code = c.codePointAt(0)!;
  return (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xff) || WIN_ANSI_EXTRA.has(c);
};

/**
 * Text the built-in fonts can draw: a letter they lack loses its accent when that gives one they have
 * ("ŋ" stays unknown, "ő" becomes "o"), anything else becomes "?"; pictograms are left out.
 */
export function pdfText(text: string): string {
  let out = '';
  for (const c of text) {
    if (drawable(c)) out += c;
    else if (/\p{Extended_Pictographic}|\uFE0F|\u200D/u.test(c)) continue;
    else {
      const folded = c.normalize('NFD').replace(/\p{M}/gu, '');
      out += folded && [...folded].every(drawable) ? folded : '?';
    }
  }
  return out.replace(/\s+/g, ' ').trim();
}

/** The lines of a slot block in the document: those of the screen, with words instead of pictograms. */
export function pdfSlotLines(entry: TimetableEntry): string[] {
  const lines = [entry.course?.name ?? 'N/A'];
  if (entry.group) lines.push(`Groupe ${entry.group.name}`);
  if (entry.jointWith?.length) lines.push(`Avec ${entry.jointWith.map((c) => c.fullName).join(', ')}`);
  lines.push(entry.teacher?.fullname ?? 'N/A');
  lines.push(`${shortTime(entry.startTime)} - ${shortTime(entry.endTime)}`);
  return lines.map(pdfText);
}

/** The text cut with "…" to fit the width (mm) in the current font. */
function fitted(pdf: JsPdf, text: string, width: number): string {
  if (pdf.getTextWidth(text) <= width) return text;
  let cut = text;
  while (cut.length > 0 && pdf.getTextWidth(`${cut}…`) > width) cut = cut.slice(0, -1);
  return cut ? `${cut.trimEnd()}…` : '';
}

/**
 * Draws the week grid of a timetable on one A4 landscape page, as the screen shows it: the title, the days,
 * the hour lines from 07:00 to 19:00 and each slot in its course's colour, side by side when they overlap.
 * Text and boxes only, so that the document stays small and sharp at any zoom.
 */
export function drawTimetable(pdf: JsPdf, entries: TimetableEntry[], title: string): void {
  pdf.setProperties({ title: pdfText(`Emploi du temps - ${title}`), creator: 'Norbela' });

  pdf.setFont('helvetica', 'bold');
  pdf.setFontSize(14);
  pdf.setTextColor(...SLATE[900]);
  pdf.text(fitted(pdf, pdfText(`Emploi du temps - ${title}`), GRID_WIDTH), PAGE_WIDTH / 2, TITLE_BASELINE, { align: 'center' });

  const gridBottom = PAGE_HEIGHT - MARGIN;
  // Day header.
  pdf.setFillColor(...SLATE[50]);
  pdf.rect(MARGIN, GRID_TOP, GRID_WIDTH, HEADER_HEIGHT, 'F');
  pdf.setFontSize(8);
  pdf.setTextColor(...SLATE[600]);
  const headerBaseline = GRID_TOP + HEADER_HEIGHT / 2 + 1;
  pdf.text('Heure', MARGIN + HOUR_COLUMN / 2, headerBaseline, { align: 'center' });
  GRID_DAYS.forEach((d, i) => pdf.text(d.label, MARGIN + HOUR_COLUMN + DAY_WIDTH * (i + 0.5), headerBaseline, { align: 'center' }));

  pdf.setDrawColor(...SLATE[200]);
  pdf.setLineWidth(0.2);
  pdf.line(MARGIN, GRID_TOP + HEADER_HEIGHT, MARGIN + GRID_WIDTH, GRID_TOP + HEADER_HEIGHT);
  for (let i = 0; i < GRID_DAYS.length; i++) {
    const x = MARGIN + HOUR_COLUMN + DAY_WIDTH * i;
    pdf.line(x, GRID_TOP, x, gridBottom);
  }

  // Hour lines and labels.
  pdf.setFont('helvetica', 'normal');
  pdf.setFontSize(7);
  pdf.setTextColor(...SLATE[500]);
  pdf.setLineDashPattern([0.8, 0.8], 0);
  HOUR_LABELS.forEach((label, i) => {
    const y = BODY_TOP + (i / HOUR_LABELS.length) * BODY_HEIGHT;
    pdf.line(MARGIN + HOUR_COLUMN, y, MARGIN + GRID_WIDTH, y);
    pdf.text(label, MARGIN + HOUR_COLUMN / 2, y + 1, { align: 'center' });
  });
  pdf.setLineDashPattern([], 0);

  // Slots.
  GRID_DAYS.forEach(({ day }, i) => {
    const dayX = MARGIN + HOUR_COLUMN + DAY_WIDTH * i;
    for (const { entry, column, columns } of layoutDay(entries.filter((e) => Number(e.dayOfWeek) === day))) {
      const { top, height } = verticalPlacement(entry.startTime, entry.endTime, BODY_HEIGHT);
      const x = dayX + (column * DAY_WIDTH) / columns + 0.6;
      const width = DAY_WIDTH / columns - 1.2;
      const y = BODY_TOP + top;
      if (height <= 0 || width <= 0) continue;
      const color = COLORS[courseColor(entry.course?.name)];
      pdf.setFillColor(...color.fill);
      pdf.setDrawColor(...color.border);
      pdf.roundedRect(x, y, width, height, 1, 1, 'FD');
      pdf.setTextColor(...color.text);
      pdf.setFontSize(SLOT_TEXT_PT);
      const lines = pdfSlotLines(entry);
      const room = Math.floor((height - 1.2) / LINE_HEIGHT);
      lines.slice(0, Math.max(room, 1)).forEach((line, n) => {
        pdf.setFont('helvetica', n === 0 ? 'bold' : 'normal');
        pdf.text(fitted(pdf, line, width - 2), x + 1, y + 1 + SLOT_TEXT_PT * PT_TO_MM * 0.8 + n * LINE_HEIGHT);
      });
    }
  });

  // Frame of the grid, drawn last over the slots' edges.
  pdf.setDrawColor(...SLATE[200]);
  pdf.roundedRect(MARGIN, GRID_TOP, GRID_WIDTH, gridBottom - GRID_TOP, 2, 2, 'S');
}

/** The timetable as a one-page A4 landscape PDF document. */
export async function timetablePdf(entries: TimetableEntry[], title: string): Promise<Blob> {
  const { jsPDF } = await import('jspdf');
  const pdf = new jsPDF({ orientation: 'landscape', unit: 'mm', format: 'a4', compress: true });
  drawTimetable(pdf, entries, title);
  return pdf.output('blob');
}

/** Draws the timetable as a PDF and saves it under the given name. The PDF library is loaded only here. */
export async function exportTimetablePdf(entries: TimetableEntry[], title: string, fileName: string): Promise<void> {
  saveDocument(await timetablePdf(entries, title), fileName);
}
