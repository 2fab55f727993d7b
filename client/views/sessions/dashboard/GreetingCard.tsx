import { Badge, Card, CardContent } from '@/shared/ui';
import type { TeacherDashboard } from '../sessions.types';

export function GreetingCard({ answer, greeting }: { answer: TeacherDashboard; greeting: string }) {
  const name = [answer.user?.firstname, answer.user?.lastname].filter(Boolean).join(' ');
  return (
    <Card className="bg-brand text-white">
      <CardContent className="space-y-2 p-6">
        <p className="text-sm text-white/80">{greeting},</p>
        <h2 className="text-2xl font-bold">{name}</h2>
        <div className="flex flex-wrap gap-2">
          {(answer.membership?.roleLabels ?? []).map((label) => (
            <Badge key={label} variant="secondary">
              {label}
            </Badge>
          ))}
        </div>
        <p className="text-sm text-white/90">{answer.school?.name}</p>
        {answer.academicYear?.label && <p className="text-sm text-white/80">Année {answer.academicYear.label}</p>}
      </CardContent>
    </Card>
  );
}
