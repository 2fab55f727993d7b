import type { ReactNode } from 'react';
import { CalendarDays, Clock } from 'lucide-react';
import { Badge, Button, Card, CardContent } from '@/shared/ui';
import { formatRequestDate, hhmm, statusVariant } from './requestRules';
import type { TeacherRequest } from './requests.types';

export interface RequestCardProps {
  request: TeacherRequest;
  date: string;
  /** Badges before the status (the type of an extra session). */
  badges?: ReactNode;
  commentLabel: string;
  withdrawLabel: string;
  onEdit: () => void;
  onWithdraw: () => void;
}

/** One of the teacher's requests: what, when, why, its status and the direction's comment; pending ones can change. */
export function RequestCard({ request, date, badges, commentLabel, withdrawLabel, onEdit, onWithdraw }: RequestCardProps) {
  const times = request.startTime && request.endTime ? `${hhmm(request.startTime)} - ${hhmm(request.endTime)}` : null;
  return (
    <Card data-testid="request-card">
      <CardContent className="space-y-2 pt-5">
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="font-semibold text-slate-900">{request.course?.name}</h3>
          {badges}
          <Badge variant={statusVariant(request.status)}>{request.statusLabel}</Badge>
        </div>
        <p className="text-sm text-slate-600">{request.classroom?.fullName}</p>
        <p className="text-sm text-slate-800">{request.reason}</p>
        {request.description && <p className="text-sm text-slate-500">{request.description}</p>}
        <div className="flex flex-wrap gap-4 text-sm text-slate-600">
          <span className="flex items-center gap-1.5">
            <CalendarDays aria-hidden className="size-4" />
            {formatRequestDate(date)}
          </span>
          {times && (
            <span className="flex items-center gap-1.5">
              <Clock aria-hidden className="size-4" />
              {times}
            </span>
          )}
        </div>
        {request.adminComment && (
          <p className="rounded-md bg-slate-50 p-2 text-sm text-slate-700">
            <span className="font-medium">{commentLabel}</span> {request.adminComment}
          </p>
        )}
        {request.status === 'pending' && (
          <div className="flex gap-2 pt-1">
            <Button size="sm" variant="outline" onClick={onEdit}>
              Modifier
            </Button>
            <Button size="sm" variant="ghost" className="text-red-700" onClick={onWithdraw}>
              {withdrawLabel}
            </Button>
          </div>
        )}
      </CardContent>
    </Card>
  );
}
