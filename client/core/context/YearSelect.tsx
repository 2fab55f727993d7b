import { CalendarDays } from 'lucide-react';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue, cn } from '@/shared/ui';
import { academicYearOptionLabel } from './academicYears';
import type { AcademicYear } from './types';

export interface YearSelectProps {
  years: AcademicYear[];
  yearId: string | undefined;
  onChange: (yearId: string) => void;
  placeholder?: string;
  className?: string;
}

/** Academic-year picker: "2025-2026", the year in progress marked " (en cours)". */
export function YearSelect({ years, yearId, onChange, placeholder = 'Année académique', className }: YearSelectProps) {
  return (
    <div className={cn('flex items-center gap-2', className)}>
      <CalendarDays aria-hidden className="size-4 shrink-0 text-slate-500" />
      <Select value={yearId ?? ''} onValueChange={(id) => id && onChange(id)}>
        <SelectTrigger className="w-[200px] bg-white" aria-label="Année académique">
          <SelectValue placeholder={placeholder} />
        </SelectTrigger>
        <SelectContent>
          {years.map((year) => (
            <SelectItem key={year.id} value={year.id}>
              {academicYearOptionLabel(year)}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}
