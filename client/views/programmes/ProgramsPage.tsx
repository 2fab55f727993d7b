import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { BookOpen } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { ClassroomSelect } from '@/shared/ClassroomSelect';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Label, Skeletons } from '@/shared/ui';
import { schoolClassroomsQuery } from '@/views/pedagogy';
import { classSubjectProgramsQuery } from './programmes.queries';
import { pacingBadge } from './programRules';
import { ProgramEditorDialog } from './editor/ProgramEditorDialog';
import { ProgressBar } from './ProgressBar';
import type { ClassSubject } from './programmes.types';

function SubjectCard({ subject, onEdit }: { subject: ClassSubject; onEdit: () => void }) {
  const program = subject.program;
  const defined = Boolean(program && program.itemCount > 0);
  const pacing = pacingBadge(program?.pacingStatus);
  return (
    <Card data-testid="subject-card">
      <CardContent className="space-y-3 p-4">
        <div className="flex items-center justify-between gap-3">
          <div className="flex items-center gap-2">
            <span className="font-semibold text-slate-900">{subject.course.name}</span>
            {subject.course.code && <Badge variant="outline">{subject.course.code}</Badge>}
          </div>
          <Button size="sm" variant="outline" onClick={onEdit}>
            {defined ? 'Modifier' : 'Définir le programme'}
          </Button>
        </div>
        {program && defined ? (
          <div className="space-y-1 text-sm text-slate-600">
            <ProgressBar percent={program.progressPercent} />
            <div className="flex flex-wrap items-center gap-2">
              <span>
                {program.doneLeafCount}/{program.leafCount} élément(s) traité(s)
              </span>
              {program.totalExpectedDuration !== null && (
                <span>
                  {program.totalRealHours}h / {program.totalExpectedDuration}h prévu(s) · {program.sessionCount} séance(s)
                </span>
              )}
              {pacing && <Badge variant={pacing.variant}>{pacing.text}</Badge>}
            </div>
          </div>
        ) : (
          <p className="text-sm text-slate-500">Aucun programme défini</p>
        )}
      </CardContent>
    </Card>
  );
}

function ClassPrograms({ schoolId }: { schoolId: string }) {
  const [classroomId, setClassroomId] = useState('');
  const [editing, setEditing] = useState<ClassSubject | null>(null);
  const classrooms = useQuery(schoolClassroomsQuery(schoolId));
  const subjects = useQuery(classSubjectProgramsQuery(schoolId, classroomId));
  const list = classrooms.data ?? [];
  return (
    <Card>
      <CardHeader>
        <CardTitle>Programmes des matières</CardTitle>
        <CardDescription>
          Définissez le programme (chapitres et sous-éléments) de chaque matière d'une classe. La progression se met à jour au fil des séances des enseignants.
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="max-w-sm space-y-1.5">
          <Label htmlFor="programs-classroom">Classe</Label>
          <ClassroomSelect
            id="programs-classroom"
            classrooms={list.slice(0, 200)}
            value={classroomId}
            onValueChange={setClassroomId}
            placeholder={classrooms.isLoading ? 'Chargement...' : 'Sélectionnez une classe'}
            disabled={classrooms.isLoading || list.length === 0}
          />
        </div>
        {!classroomId ? (
          <p className="text-sm text-slate-500">Sélectionnez une classe pour voir ses matières.</p>
        ) : subjects.isLoading ? (
          <Skeletons count={3} className="block h-20 rounded-lg" />
        ) : (subjects.data?.subjects ?? []).length === 0 ? (
          <p className="text-sm text-slate-500">
            Aucune matière n'est encore affectée à cette classe. Ajoutez des affectations d'enseignants pour définir les matières.
          </p>
        ) : (
          <div className="grid gap-3 md:grid-cols-2">
            {subjects.data!.subjects.map((s) => (
              <SubjectCard key={s.course.id} subject={s} onEdit={() => setEditing(s)} />
            ))}
          </div>
        )}
      </CardContent>
      {editing && subjects.data && (
        <ProgramEditorDialog
          schoolId={schoolId}
          classroom={subjects.data.classroom}
          subject={editing}
          onClose={() => setEditing(null)}
        />
      )}
    </Card>
  );
}

/** The direction's programmes: one class at a time, one card per subject, and the programme editor. */
export function ProgramsPage() {
  usePageTitle('Programmes');
  // A school change empties the class choice: the list is mounted afresh for each school.
  const [generation, setGeneration] = useState(0);
  return (
    <DirectionPageFrame
      label="Programmes"
      icon={BookOpen}
      withYear={false}
      deniedTitle="Erreur"
      deniedText="Impossible de charger les données. Veuillez réessayer."
      onSchoolChange={() => setGeneration((g) => g + 1)}
    >
      {({ schoolId }) => <ClassPrograms key={`${schoolId}-${generation}`} schoolId={schoolId} />}
    </DirectionPageFrame>
  );
}
