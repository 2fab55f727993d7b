import { Building2 } from 'lucide-react';
import type { AvailableSchool } from './types';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue, cn } from '@/shared/ui';

export interface SchoolSelectorProps {
  schools: AvailableSchool[] | undefined;
  selectedId: string | null | undefined;
  onChange: (schoolId: string) => void;
  className?: string;
}

/** The school picker; nothing is drawn for one school or none. */
export function SchoolSelector({ schools, selectedId, onChange, className }: SchoolSelectorProps) {
  if (!schools || schools.length <= 1) return null;
  const selected = schools.find((s) => s.id === selectedId);
  return (
    <div className={cn('flex items-center gap-2', className)}>
      <Building2 aria-hidden className="size-4 shrink-0 text-slate-500" />
      <Select value={selected?.id ?? ''} onValueChange={(id) => id && onChange(id)}>
        <SelectTrigger className="w-[280px] bg-white" aria-label="École">
          <SelectValue placeholder="Sélectionner une école">{selected?.name}</SelectValue>
        </SelectTrigger>
        <SelectContent className="w-[280px]">
          {schools.map((school) => (
            <SelectItem key={school.id} value={school.id} textValue={school.name}>
              <div className="flex flex-col gap-1 py-0.5">
                <span className="font-medium">{school.name}</span>
                {!!school.roleLabels?.length && (
                  <span className="flex flex-wrap gap-1">
                    {school.roleLabels.map((label) => (
                      <span key={label} className="rounded-full bg-brand-50 px-2 py-0.5 text-[11px] font-medium text-brand">
                        {label}
                      </span>
                    ))}
                  </span>
                )}
              </div>
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}
