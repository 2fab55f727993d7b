import { useState, type PointerEvent } from 'react';
import type { AdvancedMonth } from './books.types';
import { CHART, formatAxisValue, hoveredIndex, smoothPath, topValue, xOf, yOf } from './chart';
import { francs } from './shared';

const REVENUE = '#10b981';
const EXPENSE = '#f43f5e';

/** Revenues and expenses month by month, drawn by hand in SVG. */
export function MonthlyChart({ months }: { months: AdvancedMonth[] }) {
  const [hover, setHover] = useState<number | null>(null);
  const n = months.length;
  if (n === 0) return <p className="py-10 text-center text-sm text-slate-500">Aucune opération à afficher pour cette année.</p>;
  const m = topValue(months.flatMap((x) => [x.revenue, x.expense]));
  const series = [
    { key: 'revenue' as const, color: REVENUE, opacity: 0.28 },
    { key: 'expense' as const, color: EXPENSE, opacity: 0.22 },
  ];
  const bottom = CHART.top + CHART.plotHeight;
  const move = (e: PointerEvent<SVGSVGElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    if (box.width > 0) setHover(hoveredIndex((e.clientX - box.left) / box.width, n));
  };
  const hovered = hover !== null ? months[hover] : null;
  return (
    <div className="relative">
      <svg
        viewBox={`0 0 ${CHART.width} ${CHART.height}`}
        className="w-full touch-none"
        role="img"
        aria-label="Progression mensuelle des recettes et des dépenses"
        onPointerMove={move}
        onPointerDown={move}
        onPointerLeave={() => setHover(null)}
        onPointerUp={(e) => e.pointerType === 'touch' && setHover(null)}
      >
        <defs>
          {series.map((s) => (
            <linearGradient key={s.key} id={`area-${s.key}`} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor={s.color} stopOpacity={s.opacity} />
              <stop offset="100%" stopColor={s.color} stopOpacity={0} />
            </linearGradient>
          ))}
        </defs>
        {[0, 0.25, 0.5, 0.75, 1].map((r) => {
          const y = CHART.top + r * CHART.plotHeight;
          return (
            <g key={r}>
              <line x1={CHART.left} x2={CHART.left + CHART.plotWidth} y1={y} y2={y} stroke={r === 1 ? '#94a3b8' : '#e2e8f0'} strokeDasharray={r === 1 ? undefined : '4 4'} />
              <text x={CHART.left - 6} y={y + 4} textAnchor="end" fontSize="11" fill="#64748b">
                {formatAxisValue(m * (1 - r))}
              </text>
            </g>
          );
        })}
        {series.map((s) => {
          const points = months.map((x, i) => ({ x: xOf(i, n), y: yOf(x[s.key], m) }));
          const path = smoothPath(points);
          return (
            <g key={s.key}>
              {path && (
                <>
                  <path d={`${path} L${points[n - 1].x.toFixed(1)},${bottom} L${points[0].x.toFixed(1)},${bottom} Z`} fill={`url(#area-${s.key})`} />
                  <path d={path} fill="none" stroke={s.color} strokeWidth={2.5} />
                </>
              )}
              {points.map((p, i) => (
                <g key={i}>
                  <circle cx={p.x} cy={p.y} r={hover === i ? 7 : 6} fill={s.color} opacity={hover === i ? 0.22 : 0.15} />
                  <circle cx={p.x} cy={p.y} r={hover === i ? 4.5 : 3.5} fill="#fff" stroke={s.color} strokeWidth={2} />
                </g>
              ))}
            </g>
          );
        })}
        {hover !== null && <line x1={xOf(hover, n)} x2={xOf(hover, n)} y1={CHART.top} y2={bottom} stroke="#94a3b8" />}
        {months.map((x, i) => (
          <text
            key={x.key}
            x={xOf(i, n)}
            y={CHART.height - 8}
            fontSize="11"
            fontWeight={hover === i ? 700 : 400}
            fill="#475569"
            textAnchor={n === 1 ? 'middle' : i === 0 ? 'start' : i === n - 1 ? 'end' : 'middle'}
          >
            {x.shortLabel}
          </text>
        ))}
      </svg>
      {hovered && hover !== null && (
        <div
          role="tooltip"
          className="pointer-events-none absolute top-2 -translate-x-1/2 rounded-lg border border-slate-200 bg-white px-3 py-2 text-xs shadow"
          style={{ left: `${Math.min(88, Math.max(12, (xOf(hover, n) / CHART.width) * 100))}%` }}
        >
          <p className="font-semibold capitalize">{hovered.label}</p>
          <p style={{ color: REVENUE }}>Recettes : {francs(hovered.revenue)}</p>
          <p style={{ color: EXPENSE }}>Dépenses : {francs(hovered.expense)}</p>
        </div>
      )}
    </div>
  );
}
