import { describe, expect, it } from 'vitest';
import { formatAxisValue, hoveredIndex, smoothPath, topValue, xOf, yOf } from './chart';

describe('monthly chart', () => {
  it('labels the axis of a 2 500 000 top in millions and thousands, halves up', () => {
    const m = topValue([2_500_000, 0]);
    expect([1, 0.75, 0.5, 0.25, 0].map((r) => formatAxisValue(m * r))).toEqual(['2.5M', '1.9M', '1.3M', '625k', '0']);
  });
  it('puts a single month in the middle and draws no curve', () => {
    expect(xOf(0, 1)).toBe(396);
    expect(smoothPath([{ x: 396, y: yOf(5, 5) }])).toBe('');
  });
  it('keeps all-zero data on the axis (top value 1)', () => {
    expect(yOf(0, topValue([0, 0]))).toBe(210);
  });
  it('never lets a control point leave the plot', () => {
    const d = smoothPath([0, 1, 0].map((v, i) => ({ x: xOf(i, 3), y: yOf(v, 1) })));
    const ys = [...d.matchAll(/[ C](-?[\d.]+),(-?[\d.]+)/g)].map((m) => Number(m[2]));
    expect(Math.max(...ys)).toBeLessThanOrEqual(210);
    expect(Math.min(...ys)).toBeGreaterThanOrEqual(18);
  });
  it('finds the hovered month, bounded, and none without months', () => {
    expect(hoveredIndex(0, 5)).toBe(0);
    expect(hoveredIndex(1, 5)).toBe(4);
    expect(hoveredIndex((46 + 350) / 760, 5)).toBe(2);
    expect(hoveredIndex(0.5, 0)).toBeNull();
  });
});
