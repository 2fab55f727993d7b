import { useState, type ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ArrowLeft, Check, ExternalLink, FileText, X } from 'lucide-react';
import { uploadUrl } from '@/core/api';
import { formatDate, formatDayMonthYear } from '@/shared/format';
import { Alert, Button, Card, CardContent, CardHeader, CardTitle, LoadingBlock } from '@/shared/ui';
import { teacherApplicationQuery } from './teacher-applications.queries';
import { ApplicationStatusBadge } from './ApplicationStatusBadge';
import { ApproveApplicationDialog } from './ApproveApplicationDialog';
import { RejectApplicationDialog } from './RejectApplicationDialog';

interface Props {
  schoolId: string;
  applicationId: string;
  onBack: () => void;
}

function Row({ label, children, stacked = false }: { label: string; children: ReactNode; stacked?: boolean }) {
  return (
    <div className={stacked ? 'flex flex-col gap-0.5 border-b border-slate-100 py-2.5 last:border-0' : 'flex flex-col gap-0.5 border-b border-slate-100 py-2.5 last:border-0 sm:flex-row sm:gap-4'}>
      <dt className={stacked ? 'text-xs text-slate-500' : 'w-48 shrink-0 text-sm text-slate-500'}>{label}</dt>
      <dd className="text-sm font-medium break-words text-slate-900">{children}</dd>
    </div>
  );
}

/** One application: identity, qualifications, documents, summary and, while pending, the two decisions. */
export function ApplicationDetail({ schoolId, applicationId, onBack }: Props) {
  const query = useQuery(teacherApplicationQuery(applicationId));
  const [decision, setDecision] = useState<'approve' | 'reject' | null>(null);
  const back = (
    <Button variant="outline" onClick={onBack}>
      <ArrowLeft aria-hidden className="size-4" />
      {query.isError ? 'Retour' : 'Retour aux candidatures'}
    </Button>
  );
  if (query.isLoading) return <LoadingBlock />;
  if (query.isError || !query.data)
    return (
      <div className="space-y-4">
        {back}
        <Alert variant="error">Impossible de charger les détails de la candidature.</Alert>
      </div>
    );
  const a = query.data;
  const reviewer = a.reviewedBy ? `${a.reviewedBy.firstname ?? ''} ${a.reviewedBy.lastname ?? ''}`.trim() : '';

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        {back}
        {a.status === 'pending' && (
          <div className="flex gap-2">
            <Button variant="destructive" onClick={() => setDecision('reject')}>
              <X aria-hidden className="size-4" />
              Rejeter
            </Button>
            <Button onClick={() => setDecision('approve')}>
              <Check aria-hidden className="size-4" />
              Approuver
            </Button>
          </div>
        )}
      </div>
      {a.status === 'rejected' && a.rejectionReason && (
        <Alert variant="error" title="Motif du rejet">
          {a.rejectionReason}
        </Alert>
      )}
      <div className="grid gap-6 lg:grid-cols-3">
        <div className="space-y-6 lg:col-span-2">
          <Card>
            <CardHeader className="flex-row items-center justify-between">
              <CardTitle>Informations personnelles</CardTitle>
              <ApplicationStatusBadge status={a.status} />
            </CardHeader>
            <CardContent>
              <dl>
                <Row label="Nom complet">{a.fullname}</Row>
                <Row label="NPI">{a.npi}</Row>
                <Row label="Email">{a.email}</Row>
                <Row label="Téléphone">{a.phone}</Row>
                {a.birthDate && <Row label="Date de naissance">{formatDate(a.birthDate)}</Row>}
                {a.genderLabel && <Row label="Genre">{a.genderLabel}</Row>}
                {a.address && <Row label="Adresse">{a.address}</Row>}
              </dl>
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Qualifications</CardTitle>
            </CardHeader>
            <CardContent>
              <dl>
                <Row label="Niveau d'études">{a.educationLevelLabel}</Row>
                <Row label="Années d'expérience">{a.yearsOfExperience} an(s)</Row>
                <Row label="Diplôme">{a.diploma}</Row>
                <Row label="Matières enseignées">{a.subjects}</Row>
              </dl>
            </CardContent>
          </Card>
          {!!a.documents?.length && (
            <Card>
              <CardHeader>
                <CardTitle>Documents joints</CardTitle>
              </CardHeader>
              <CardContent className="space-y-2">
                {a.documents.map((d) => (
                  <div key={d.id} className="flex items-center justify-between gap-3 rounded-lg border border-slate-200 px-3 py-2">
                    <div className="flex min-w-0 items-center gap-3">
                      <FileText aria-hidden className="size-5 shrink-0 text-brand" />
                      <div className="min-w-0">
                        <p className="text-sm font-medium text-slate-900">{d.requiredDocument?.name}</p>
                        <p className="truncate text-xs text-slate-500">{d.media?.filename}</p>
                      </div>
                    </div>
                    {d.media?.filename && (
                      <Button asChild variant="outline" size="sm">
                        <a href={uploadUrl(d.media.filename)} target="_blank" rel="noopener noreferrer">
                          <ExternalLink aria-hidden className="size-4" />
                          Voir
                        </a>
                      </Button>
                    )}
                  </div>
                ))}
              </CardContent>
            </Card>
          )}
        </div>
        <Card className="h-fit">
          <CardHeader>
            <CardTitle>Résumé</CardTitle>
          </CardHeader>
          <CardContent>
            <dl>
              <Row stacked label="Référence">{a.reference}</Row>
              <Row stacked label="Date de candidature">{formatDayMonthYear(a.createdAt)}</Row>
              {a.reviewedAt && <Row stacked label="Date de traitement">{formatDayMonthYear(a.reviewedAt)}</Row>}
              {a.reviewedAt && reviewer && <Row stacked label="Traité par">{reviewer}</Row>}
            </dl>
          </CardContent>
        </Card>
      </div>
      <ApproveApplicationDialog schoolId={schoolId} application={decision === 'approve' ? a : null} onClose={() => setDecision(null)} onDone={onBack} />
      <RejectApplicationDialog schoolId={schoolId} application={decision === 'reject' ? a : null} onClose={() => setDecision(null)} onDone={onBack} />
    </div>
  );
}
