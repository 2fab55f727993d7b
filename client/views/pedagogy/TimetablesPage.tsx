import { useState } from 'react';
import { CalendarDays } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { TimetableViewer } from './TimetableViewer';

/** The direction's read-only timetables, one class at a time. */
export function TimetablesPage() {
  usePageTitle('Emplois du temps');
  // A school change empties the class choice: the viewer is mounted afresh for each school.
  const [generation, setGeneration] = useState(0);
  return (
    <DirectionPageFrame
      label="Emplois du temps"
      icon={CalendarDays}
      withYear={false}
      deniedTitle="Erreur"
      deniedText="Impossible de charger les données. Veuillez réessayer."
      onSchoolChange={() => setGeneration((g) => g + 1)}
    >
      {({ schoolId }) => <TimetableViewer key={`${schoolId}-${generation}`} schoolId={schoolId} />}
    </DirectionPageFrame>
  );
}
