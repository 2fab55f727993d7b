import { Link } from 'react-router';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle } from '@/shared/ui';
import { hoursText, slotCountText, type TeacherClass } from '../teacherRules';

export function ClassCard({ item }: { item: TeacherClass }) {
  return (
    <Card>
      <CardHeader className="space-y-1">
        <CardTitle>{item.fullName}</CardTitle>
        <p className="text-sm text-slate-500">{hoursText(item.hours)}h / semaine</p>
      </CardHeader>
      <CardContent className="space-y-3">
        <div className="flex flex-wrap gap-1.5">
          {item.courses.map((k) => (
            <Badge key={k.id} variant="info">
              {k.name}
            </Badge>
          ))}
        </div>
        <p className="text-xs text-slate-500">{slotCountText(item.slotCount)}</p>
        <div className="flex flex-wrap gap-2">
          <Button asChild size="sm" variant="outline">
            <Link to="/enseignant/punitions">Punitions</Link>
          </Button>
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
