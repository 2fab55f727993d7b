/** Calendar arithmetic of the monitoring and history views, on ISO dates ("YYYY-MM-DD") without time zones. */

export type PeriodMode = 'day' | 'week' | 'month';

export const MONTHS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];
const SHORT_DAYS = ['Dim', 'Lun', 'Mar', 'Mer', 'Jeu', 'Ven', 'Sam'];
const SHORT_MONTHS = ['jan', 'fév', 'mar', 'avr', 'mai', 'jun', 'jul', 'aoû', 'sep', 'oct', 'nov', 'déc'];

function parts(iso: string): [number, number, number] {
  const [y, m, d] = iso.split('-').map(Number);
  return [y, m, d];
}
function utc(iso: string): Date {
  const [y, m, d] = parts(iso);
  return new Date(Date.UTC(y, m - 1, d));
}
function iso(date: Date): string {
  return date.toISOString().slice(0, 10);
}

export function addDays(day: string, n: number): string {
  const d = utc(day);
  d.setUTCDate(d.getUTCDate() + n);
  return iso(d);
}

/** Monday 1 … Sunday 7. */
export function weekdayOf(day: string): number {
  const w = utc(day).getUTCDay();
  return w === 0 ? 7 : w;
}

export function mondayOf(day: string): string {
  return addDays(day, 1 - weekdayOf(day));
}

/** The first day of the month `n` months away (the 31st never spills into the month after). */
export function addMonths(day: string, n: number): string {
  const [y, m] = parts(day);
  return iso(new Date(Date.UTC(y, m - 1 + n, 1)));
}

/** First and last day of the period around the anchor. */
export function periodRange(mode: PeriodMode, anchor: string): { from: string; to: string } {
  if (mode === 'day') return { from: anchor, to: anchor };
  if (mode === 'week') {
    const from = mondayOf(anchor);
    return { from, to: addDays(from, 6) };
  }
  const from = addMonths(anchor, 0);
  return { from, to: addDays(addMonths(anchor, 1), -1) };
}

/** The anchor after an arrow: one day, seven days or the adjacent calendar month. */
export function movePeriod(mode: PeriodMode, anchor: string, direction: 1 | -1): string {
  if (mode === 'day') return addDays(anchor, direction);
  if (mode === 'week') return addDays(anchor, 7 * direction);
  return addMonths(anchor, direction);
}

const dayMonth = (day: string) => `${parts(day)[2]} ${MONTHS[parts(day)[1] - 1]}`;
const monthYear = (day: string) => `${MONTHS[parts(day)[1] - 1]} ${parts(day)[0]}`;

/** Monitoring: "3 Février 2027", "1 Février – 7 Février", "Février 2027". */
export function monitoringLabel(mode: PeriodMode, anchor: string): string {
  if (mode === 'day') return `${dayMonth(anchor)} ${parts(anchor)[0]}`;
  if (mode === 'month') return monthYear(anchor);
  const { from, to } = periodRange('week', anchor);
  return `${dayMonth(from)} – ${dayMonth(to)}`;
}

/** History: "Février 2027"; a week "1 - 7 Février", or "29 Janvier - 4 Février" across two months. */
export function historyLabel(mode: 'week' | 'month', anchor: string): string {
  if (mode === 'month') return monthYear(anchor);
  const { from, to } = periodRange('week', anchor);
  if (parts(from)[1] === parts(to)[1]) return `${parts(from)[2]} - ${dayMonth(to)}`;
  return `${dayMonth(from)} - ${dayMonth(to)}`;
}

/** Head of a history group: "Mer 3 fév". */
export function shortDayLabel(day: string): string {
  return `${SHORT_DAYS[utc(day).getUTCDay()]} ${parts(day)[2]} ${SHORT_MONTHS[parts(day)[1] - 1]}`;
}

/** dd/mm/yyyy. */
export function dayMonthYear(day: string): string {
  const [y, m, d] = parts(day);
  return `${String(d).padStart(2, '0')}/${String(m).padStart(2, '0')}/${y}`;
}

/** An arrival typed in the start-on-behalf dialog: two digits, a colon, two digits, a real time of day. */
export function validArrival(text: string): boolean {
  const m = /^(\d{2}):(\d{2})$/.exec(text);
  return !!m && Number(m[1]) <= 23 && Number(m[2]) <= 59;
}

/** Sessions grouped by date, newest date first; each group keeps the server's order. */
export function groupByDate<T extends { sessionDate: string }>(items: T[]): Array<{ date: string; items: T[] }> {
  const groups = new Map<string, T[]>();
  for (const item of items) groups.set(item.sessionDate, [...(groups.get(item.sessionDate) ?? []), item]);
  return [...groups].sort(([a], [b]) => b.localeCompare(a)).map(([date, list]) => ({ date, items: list }));
}

/** "3 présents", "1 retard", "2 absents". */
export function countText(n: number, word: string): string {
  return `${n} ${word}${n > 1 ? 's' : ''}`;
}
