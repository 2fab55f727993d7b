/** The geometry of the monthly chart: 760 × 240 units, margins 18 / 14 / 30 / 46, plot 700 × 192. */
export const CHART = { width: 760, height: 240, top: 18, left: 46, plotWidth: 700, plotHeight: 192 } as const;

export interface Point {
  x: number;
  y: number;
}

/** "2.5M", "625k", "750": millions with one decimal, thousands rounded, halves up. */
export function formatAxisValue(v: number): string {
  if (v >= 1_000_000) return `${Math.round((v / 1_000_000) * 10 + 1e-9) / 10}M`;
  if (v >= 1_000) return `${Math.round(v / 1_000 + 1e-9)}k`;
  return String(Math.round(v * 100) / 100);
}

export const topValue = (values: number[]) => Math.max(1, ...values);
export const yOf = (v: number, m: number) => CHART.top + CHART.plotHeight - (v / m) * CHART.plotHeight;
export const xOf = (i: number, n: number) => (n <= 1 ? CHART.left + CHART.plotWidth / 2 : CHART.left + (i / (n - 1)) * CHART.plotWidth);

const clampY = (y: number) => Math.min(CHART.top + CHART.plotHeight, Math.max(CHART.top, y));
const f1 = (n: number) => n.toFixed(1);

/** A smooth path through the points (cubic Béziers, controls clamped inside the plot); none under two points. */
export function smoothPath(points: Point[]): string {
  if (points.length < 2) return '';
  let d = `M${f1(points[0].x)},${f1(points[0].y)}`;
  for (let i = 0; i < points.length - 1; i++) {
    const p0 = points[i - 1] ?? points[i];
    const p1 = points[i];
    const p2 = points[i + 1];
    const p3 = points[i + 2] ?? p2;
    const c1 = { x: p1.x + (p2.x - p0.x) / 6, y: clampY(p1.y + (p2.y - p0.y) / 6) };
    const c2 = { x: p2.x - (p3.x - p1.x) / 6, y: clampY(p2.y - (p3.y - p1.y) / 6) };
    d += ` C${f1(c1.x)},${f1(c1.y)} ${f1(c2.x)},${f1(c2.y)} ${f1(p2.x)},${f1(p2.y)}`;
  }
  return d;
}

/** The hovered month for a pointer at `fraction` of the chart's width (0 = left edge). */
export function hoveredIndex(fraction: number, n: number): number | null {
  if (n <= 0) return null;
  const f = (fraction - CHART.left / CHART.width) / (CHART.plotWidth / CHART.width);
  return Math.round(Math.min(1, Math.max(0, f)) * (n - 1));
}
