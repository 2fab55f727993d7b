import { Building2, Check, ChevronsUpDown } from 'lucide-react';
import { useQueryClient } from '@tanstack/react-query';
import { teacherDashboardKeys, teacherSchoolStore, useTeacherSchool } from '@/core/context';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '@/shared/ui';

/** Under the workspace badge when the teacher works in several schools. */
export function TeacherSchoolSwitcher() {
  const { selectedSchoolId, availableSchools } = useTeacherSchool();
  const queryClient = useQueryClient();
  if (availableSchools.length <= 1) return null;
  const selected = availableSchools.find((s) => s.id === selectedSchoolId);

  const choose = (id: string) => {
    teacherSchoolStore.setSelectedSchoolId(id);
    void queryClient.invalidateQueries({ queryKey: teacherDashboardKeys.all });
  };

  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button
          type="button"
          aria-label="Changer d'école"
          className="mt-3 flex w-full cursor-pointer items-center gap-2 rounded-lg bg-white/10 px-3 py-2 text-left text-sm text-white hover:bg-white/15"
        >
          <Building2 aria-hidden className="size-4 shrink-0 text-blue-200" />
          <span className="min-w-0 flex-1 truncate">{selected?.name ?? 'Sélectionner'}</span>
          <ChevronsUpDown aria-hidden className="size-4 shrink-0 text-blue-200" />
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start" className="w-56">
        {availableSchools.map((school) => (
          <DropdownMenuItem key={school.id} onSelect={() => choose(school.id)}>
            <span className="min-w-0 flex-1 truncate">{school.name}</span>
            {school.id === selectedSchoolId && <Check aria-hidden className="size-4 text-brand" />}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
