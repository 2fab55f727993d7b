import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { GraduationCap, UserPlus } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { Button } from '@/shared/ui';
import { teacherKeys } from './teachers.queries';
import { TeachersList } from './TeachersList';
import { AddTeacherWizard } from './AddTeacherWizard';

/** The school's teachers: list, identity and subjects edits, and the add-teacher wizard. */
export function TeachersPage() {
  usePageTitle('Enseignants');
  const queryClient = useQueryClient();
  const [adding, setAdding] = useState(false);
  return (
    <DirectionPageFrame
      label="Tous les enseignants"
      icon={GraduationCap}
      deniedTitle="Erreur"
      deniedText="Impossible de charger les données. Veuillez réessayer."
      onSchoolChange={(schoolId) => queryClient.invalidateQueries({ queryKey: teacherKeys.schoolTeachers(schoolId) })}
    >
      {({ schoolId, yearId, dashboard }) => (
        <>
          <TeachersList
            schoolId={schoolId}
            yearId={yearId}
            roles={dashboard.membership?.roles}
            action={
              <Button onClick={() => setAdding(true)}>
                <UserPlus aria-hidden className="size-4" />
                Ajouter un enseignant
              </Button>
            }
          />
          <AddTeacherWizard schoolId={schoolId} open={adding} onOpenChange={setAdding} />
        </>
      )}
    </DirectionPageFrame>
  );
}
