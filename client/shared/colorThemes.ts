/** The ten colour themes of cards and counters. */
export const colorThemes = ['blue', 'green', 'amber', 'orange', 'red', 'rose', 'violet', 'indigo', 'cyan', 'teal'] as const;
export type ColorTheme = (typeof colorThemes)[number];

export const themeClasses: Record<ColorTheme, { soft: string; text: string; border: string; solid: string }> = {
  blue: { soft: 'bg-blue-50', text: 'text-blue-600', border: 'hover:border-blue-300', solid: 'bg-blue-600' },
  green: { soft: 'bg-emerald-50', text: 'text-emerald-600', border: 'hover:border-emerald-300', solid: 'bg-emerald-600' },
  amber: { soft: 'bg-amber-50', text: 'text-amber-600', border: 'hover:border-amber-300', solid: 'bg-amber-500' },
  orange: { soft: 'bg-orange-50', text: 'text-orange-600', border: 'hover:border-orange-300', solid: 'bg-orange-500' },
  red: { soft: 'bg-red-50', text: 'text-red-600', border: 'hover:border-red-300', solid: 'bg-red-600' },
  rose: { soft: 'bg-rose-50', text: 'text-rose-600', border: 'hover:border-rose-300', solid: 'bg-rose-600' },
  violet: { soft: 'bg-violet-50', text: 'text-violet-600', border: 'hover:border-violet-300', solid: 'bg-violet-600' },
  indigo: { soft: 'bg-indigo-50', text: 'text-indigo-600', border: 'hover:border-indigo-300', solid: 'bg-indigo-600' },
  cyan: { soft: 'bg-cyan-50', text: 'text-cyan-600', border: 'hover:border-cyan-300', solid: 'bg-cyan-600' },
  teal: { soft: 'bg-teal-50', text: 'text-teal-600', border: 'hover:border-teal-300', solid: 'bg-teal-600' },
};
