import { Check, Clock, User, X } from 'lucide-react';
import type { PendingMembershipRequest } from '@/core/context';
import { formatRelative } from '@/shared/format';
import { toast, toastError } from '@/shared/toast';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Tooltip } from '@/shared/ui';
import { useAcceptMembershipRequest, useRefuseMembershipRequest } from './membershipRequests.queries';

function RequestRow({ request }: { request: PendingMembershipRequest }) {
  const accept = useAcceptMembershipRequest({ onSuccess: () => toast.success('Demande acceptée'), onError: (e) => toastError(e) });
  const refuse = useRefuseMembershipRequest({ onSuccess: () => toast.success('Demande refusée'), onError: (e) => toastError(e) });
  const busy = accept.isPending || refuse.isPending;
  const name = [request.user.firstname, request.user.lastname].filter(Boolean).join(' ');
  return (
    <li className="flex flex-wrap items-start justify-between gap-3 py-4 first:pt-0 last:pb-0">
      <div className="min-w-0 space-y-1">
        <p className="font-medium text-slate-900">{name}</p>
        <p className="text-sm text-slate-500">{request.user.email}</p>
        {!!request.roleLabels?.length && (
          <div className="flex flex-wrap gap-1.5 pt-1">
            {request.roleLabels.map((label) => (
              <Badge key={label} variant="outline">
                {label}
              </Badge>
            ))}
          </div>
        )}
        {request.message && <p className="text-sm text-slate-600 italic">« {request.message} »</p>}
        <p className="text-xs text-slate-400">{formatRelative(request.createdAt)}</p>
      </div>
      <div className="flex gap-2">
        <Tooltip content="Accepter">
          <Button
            size="icon-sm"
            aria-label="Accepter"
            className="bg-emerald-600 hover:bg-emerald-700"
            disabled={busy}
            loading={accept.isPending}
            onClick={() => accept.mutate(request.id)}
          >
            {!accept.isPending && <Check />}
          </Button>
        </Tooltip>
        <Tooltip content="Refuser">
          <Button size="icon-sm" variant="destructive" aria-label="Refuser" disabled={busy} loading={refuse.isPending} onClick={() => refuse.mutate(request.id)}>
            {!refuse.isPending && <X />}
          </Button>
        </Tooltip>
      </div>
    </li>
  );
}

export function PendingRequestsCard({ requests }: { requests: PendingMembershipRequest[] }) {
  return (
    <Card>
      <CardHeader className="flex-row items-center gap-2">
        <Clock aria-hidden className="size-5 text-amber-600" />
        <CardTitle>Demandes d'adhésion en attente</CardTitle>
        {requests.length > 0 && <Badge variant="warning">{requests.length}</Badge>}
      </CardHeader>
      <CardContent>
        {requests.length === 0 ? (
          <div className="flex flex-col items-center gap-2 py-8 text-center text-sm text-slate-500">
            <span className="flex size-12 items-center justify-center rounded-full bg-slate-100">
              <User aria-hidden className="size-6 text-slate-400" />
            </span>
            Aucune demande en attente
          </div>
        ) : (
          <ul className="divide-y divide-slate-100">
            {requests.map((r) => (
              <RequestRow key={r.id} request={r} />
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}
