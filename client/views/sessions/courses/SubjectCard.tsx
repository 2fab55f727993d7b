import { Link } from 'react-router';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle } from '@/shared/ui';
import { hoursText, slotCountText, type TeacherSubject } from '../teacherRules';

export function SubjectCard({ item }: { item: TeacherSubject }) {
  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-3 space-y-0">
        <div className="min-w-0 space-y-1">
          <CardTitle>{item.name}</CardTitle>
          {item.code && <p className="text-xs font-mono text-slate-500">{item.code}</p>}
        </div>
        <Badge variant="info">{hoursText(item.hours)}h</Badge>
      </CardHeader>
      <CardContent className="space-y-3">
        <p className="text-sm text-slate-700">{item.classNames.join(', ')}</p>
        <p className="text-xs text-slate-500">{slotCountText(item.slotCount)}</p>
        <div className="flex flex-wrap gap-2">
          <Button asChild size="sm" variant="outline">
            <Link to="/enseignant/exercices">Exercices</Link>
          </Button>
          <Button asChild size="sm" variant="outline">
            <Link to="/enseignant/evaluations">Notes</Link>
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
