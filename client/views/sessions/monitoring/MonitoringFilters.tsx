import { useQuery } from '@tanstack/react-query';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { Button, Card, CardContent, Label } from '@/shared/ui';
import { ALL, FilterSelect, SegmentedFilter } from '@/shared/list';
import { SchoolSelector } from '@/core/context';
import { TeacherAsyncSelect } from '@/views/staff';
import { schoolClassroomsQuery } from '@/views/pedagogy';
import { monitoringLabel, movePeriod, type PeriodMode } from './periodRules';

export interface MonitoringFilterState {
  membershipId: string;
  classroomId: string;
  mode: PeriodMode;
  anchor: string;
}

const MODES = [
  { value: 'day', label: 'Jour' },
  { value: 'week', label: 'Semaine' },
  { value: 'month', label: 'Mois' },
];

export function MonitoringFilters(props: {
  schools: Array<{ id: string; name: string }>;
  schoolId: string;
  onSchoolChange: (id: string) => void;
  state: MonitoringFilterState;
  onChange: (change: Partial<MonitoringFilterState>) => void;
}) {
  const { state, onChange, schoolId } = props;
  const classes = useQuery(schoolClassroomsQuery(schoolId));
  return (
    <Card>
      <CardContent className="flex flex-wrap items-end gap-4 pt-6">
        <SchoolSelector schools={props.schools} selectedId={schoolId} onChange={props.onSchoolChange} />
        <div className="space-y-1">
          <Label htmlFor="monitoring-teacher">Enseignant</Label>
          <TeacherAsyncSelect
            id="monitoring-teacher"
            schoolId={schoolId}
            value={state.membershipId}
            onChange={(membershipId) => onChange({ membershipId })}
            placeholder="Tous les enseignants"
            ariaLabel="Enseignant"
            className="w-64"
          />
        </div>
        <div className="space-y-1">
          <Label>Classe</Label>
          <FilterSelect
            label="Classe"
            value={state.classroomId || ALL}
            onChange={(value) => onChange({ classroomId: value === ALL ? '' : value })}
            placeholder="Toutes les classes"
            options={[{ value: ALL, label: 'Toutes les classes' }, ...(classes.data ?? []).map((c) => ({ value: c.id, label: c.fullName }))]}
          />
        </div>
        <SegmentedFilter label="Période" value={state.mode} onChange={(mode) => onChange({ mode: mode as PeriodMode })} options={MODES} />
        <div className="flex items-center gap-2">
          <Button variant="outline" size="icon" aria-label="Période précédente" onClick={() => onChange({ anchor: movePeriod(state.mode, state.anchor, -1) })}>
            <ChevronLeft aria-hidden className="size-4" />
          </Button>
          <span className="min-w-44 text-center text-sm font-medium">{monitoringLabel(state.mode, state.anchor)}</span>
          <Button variant="outline" size="icon" aria-label="Période suivante" onClick={() => onChange({ anchor: movePeriod(state.mode, state.anchor, 1) })}>
            <ChevronRight aria-hidden className="size-4" />
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
