import { CalendarClock } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { TeacherAssignments } from './TeacherAssignments';

/** Weekly slots given to teachers: pick a teacher, see his slots, add or delete one. */
export function TeacherAssignmentsPage() {
  usePageTitle('Affectations');
  return (
    <DirectionPageFrame label="Affectations" icon={CalendarClock} deniedTitle="Erreur" deniedText="Impossible de charger les donnees. Veuillez reessayer.">
      {({ schoolId, yearId }) => <TeacherAssignments key={schoolId} schoolId={schoolId} yearId={yearId} />}
    </DirectionPageFrame>
  );
}
