import { useState } from 'react';
import { Card, CardContent, CardHeader, CardTitle, Input, cn } from '@/shared/ui';
import { filterStudents, rollCallSummary } from '../sessionRules';
import type { AttendanceStatus, SessionAttendance } from '../sessions.types';

type Mark = Exclude<AttendanceStatus, 'unmarked'>;

const CHOICES: Array<{ status: Mark; label: string; on: string }> = [
  { status: 'present', label: 'Présent', on: 'border-emerald-600 bg-emerald-600 text-white' },
  { status: 'absent', label: 'Absent', on: 'border-red-600 bg-red-600 text-white' },
  { status: 'late', label: 'Retard', on: 'border-orange-500 bg-orange-500 text-white' },
];

function StudentLine({
  line,
  disabled,
  onMark,
  onLateTime,
}: {
  line: SessionAttendance;
  disabled: boolean;
  onMark: (status: Mark) => void;
  onLateTime: (typed: string) => void;
}) {
  const name = `${line.student.lastname} ${line.student.firstname}`.trim();
  return (
    <li className="flex flex-wrap items-center justify-between gap-2 py-2" aria-label={name}>
      <span className="text-sm font-medium text-slate-800">{name}</span>
      <div className="flex flex-wrap items-center gap-1.5">
        {line.status === 'late' && (
          <Input
            aria-label={`Heure d'arrivée de ${name}`}
            className="h-8 w-20"
            inputMode="numeric"
            maxLength={5}
            placeholder="HH:MM"
            value={line.lateArrivalTime ?? ''}
            disabled={disabled}
            onChange={(e) => onLateTime(e.target.value)}
          />
        )}
        {CHOICES.map((choice) => (
          <button
            key={choice.status}
            type="button"
            disabled={disabled}
            aria-pressed={line.status === choice.status}
            onClick={() => onMark(choice.status)}
            className={cn(
              'rounded-md border px-2.5 py-1 text-xs font-medium transition disabled:cursor-not-allowed disabled:opacity-60',
              line.status === choice.status ? choice.on : 'border-slate-300 bg-white text-slate-700 hover:bg-slate-50',
            )}
          >
            {choice.label}
          </button>
        ))}
      </div>
    </li>
  );
}

export function RollCallCard({
  attendances,
  disabled,
  onMark,
  onLateTime,
}: {
  attendances: SessionAttendance[];
  disabled: boolean;
  onMark: (studentId: string, status: Mark) => void;
  onLateTime: (studentId: string, typed: string) => void;
}) {
  const [search, setSearch] = useState('');
  const shown = filterStudents(attendances, search);
  return (
    <Card>
      <CardHeader className="space-y-2">
        <CardTitle>Appel des élèves</CardTitle>
        <p className="text-sm text-slate-500" data-testid="roll-call-summary">
          {rollCallSummary(attendances).join(' · ')}
        </p>
        <Input placeholder="Rechercher un élève..." value={search} onChange={(e) => setSearch(e.target.value)} />
      </CardHeader>
      <CardContent>
        {shown.length === 0 ? (
          <p className="py-4 text-center text-sm text-slate-500">Aucun élève trouvé</p>
        ) : (
          <ul className="divide-y divide-slate-100">
            {shown.map((line) => (
              <StudentLine
                key={line.studentId}
                line={line}
                disabled={disabled}
                onMark={(status) => onMark(line.studentId, status)}
                onLateTime={(typed) => onLateTime(line.studentId, typed)}
              />
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}
