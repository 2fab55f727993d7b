import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Checkbox, LoadingBlock } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { FormDialog } from '@/shared/list';
import { coursesQuery, useSetTeacherCourses } from './teachers.queries';
import type { SchoolTeacher } from './teacher.types';

/** Whether the checked courses differ from the teacher's (size or membership). */
export function coursesChanged(checked: ReadonlySet<string>, current: ReadonlyArray<{ id: string }>): boolean {
  return checked.size !== current.length || current.some((c) => !checked.has(c.id));
}

export function TeacherCoursesDialog({ schoolId, teacher, onClose }: { schoolId: string; teacher: SchoolTeacher | null; onClose: () => void }) {
  const courses = useQuery(coursesQuery(!!teacher));
  const [checked, setChecked] = useState<Set<string>>(new Set());
  const save = useSetTeacherCourses(schoolId);
  useEffect(() => setChecked(new Set(teacher?.courses?.map((c) => c.id) ?? [])), [teacher]);
  if (!teacher) return null;
  const toggle = (id: string, on: boolean) => {
    const next = new Set(checked);
    if (on) next.add(id);
    else next.delete(id);
    setChecked(next);
  };
  return (
    <FormDialog
      open
      onOpenChange={(open) => !open && onClose()}
      title="Matières enseignées"
      description={`Sélectionnez les matières de ${teacher.fullname}`}
      submitLabel="Enregistrer"
      errorFallback="Une erreur s'est produite"
      submitDisabled={!coursesChanged(checked, teacher.courses ?? [])}
      onSubmit={async () => {
        await save.mutateAsync({ id: teacher.id, courseIds: [...checked] });
        toast.success('Matières mises à jour');
      }}
    >
      {courses.isLoading ? (
        <LoadingBlock />
      ) : (courses.data?.length ?? 0) === 0 ? (
        <p className="py-6 text-center text-sm text-slate-500">Aucune matière disponible</p>
      ) : (
        <div className="grid max-h-80 gap-2 overflow-y-auto sm:grid-cols-2">
          {courses.data!.map((c) => (
            <label key={c.id} className="flex cursor-pointer items-center gap-2 rounded-md border border-slate-200 px-3 py-2 text-sm hover:bg-slate-50">
              <Checkbox checked={checked.has(c.id)} onCheckedChange={(v) => toggle(c.id, v === true)} />
              {c.name}
            </label>
          ))}
        </div>
      )}
    </FormDialog>
  );
}
