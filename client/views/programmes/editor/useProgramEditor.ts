import { useEffect, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { openProgram, refreshSubjects, useEditProgram, type ProgramEdit } from '../programmes.queries';
import { changedDescription, isProgram } from '../programRules';
import type { ClassSubject, SubjectProgram } from '../programmes.types';

/** The programme open in the editor: opened (or created) once, then replaced by the answer of each change. */
export function useProgramEditor(schoolId: string, classroomId: string, subject: ClassSubject) {
  const queryClient = useQueryClient();
  const [program, setProgram] = useState<SubjectProgram | null>(null);
  const [description, setDescription] = useState('');
  const [busy, setBusy] = useState(false);
  const edit = useEditProgram(schoolId, classroomId, program?.id ?? '');
  const existingId = subject.program?.id ?? null;

  useEffect(() => {
    let current = true;
    openProgram(schoolId, classroomId, subject.course.id, existingId).then(
      (answer) => {
        if (!current || !isProgram(answer)) return;
        setProgram(answer);
        setDescription(answer.description ?? '');
        if (!existingId) void refreshSubjects(queryClient, schoolId, classroomId);
      },
      (error: unknown) => current && toast.error('Erreur', { description: errorText(error, 'Impossible de charger le programme.') }),
    );
    return () => {
      current = false;
    };
  }, [schoolId, classroomId, subject.course.id, existingId, queryClient]);

  const run = async (change: ProgramEdit) => {
    setBusy(true);
    try {
      const answer = await edit.mutateAsync(change);
      if (isProgram(answer)) {
        setProgram(answer);
        if (change.kind === 'description') setDescription(answer.description ?? '');
      }
      return true;
    } catch (error) {
      toast.error('Erreur', { description: errorText(error, 'Erreur lors de la sauvegarde') });
      return false;
    } finally {
      setBusy(false);
    }
  };

  const leaveDescription = () => {
    if (!program) return;
    const change = changedDescription(description, program.description);
    if (change) void run({ kind: 'description', ...change });
  };

  return { program, description, setDescription, leaveDescription, busy, run };
}
