import { useState, type ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ArrowLeft, Check, Download, ExternalLink, FileText, GraduationCap, Wallet, X } from 'lucide-react';
import { uploadUrl } from '@/core/api';
import { formatDayMonthYear, formatTime } from '@/shared/format';
import { Button, Card, CardContent, CardHeader, CardTitle, Skeletons } from '@/shared/ui';
import { preRegistrationQuery } from './pre-registrations.queries';
import { PreRegistrationStatusBadge } from './PreRegistrationStatusBadge';
import { ApprovePreRegistrationDialog, RejectPreRegistrationDialog } from './PreRegistrationDecisionDialogs';
import { EnrollPreRegistrationDialog, PreRegistrationPaymentDialog } from './PreRegistrationEnrolmentDialogs';

interface Props {
  schoolId: string;
  yearId: string | undefined;
  preRegistrationId: string;
  onBack: () => void;
}

/** "12 mars 2026 à 09:15": long French date with the time. */
export function longDateTime(value: string | null | undefined): string {
  return value ? `${formatDayMonthYear(value)} à ${formatTime(value)}` : '-';
}

/** "Masculin" for `male`, "Feminin" for any other value, "-" for none. */
export function genderText(gender: string | null | undefined): string {
  if (!gender) return '-';
  return gender === 'male' ? 'Masculin' : 'Feminin';
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5 border-b border-slate-100 py-2.5 last:border-0 sm:flex-row sm:gap-4">
      <dt className="w-44 shrink-0 text-sm text-slate-500">{label}</dt>
      <dd className="text-sm font-medium break-words text-slate-900">{children}</dd>
    </div>
  );
}

type Dialog = 'approve' | 'reject' | 'enroll' | 'payment' | null;

export function PreRegistrationDetail({ schoolId, yearId, preRegistrationId, onBack }: Props) {
  const query = useQuery(preRegistrationQuery(preRegistrationId));
  const [dialog, setDialog] = useState<Dialog>(null);
  const backArrow = (
    <Button variant="ghost" size="icon-sm" aria-label="Retour" title="Retour" onClick={onBack}>
      <ArrowLeft aria-hidden className="size-5" />
    </Button>
  );
  if (query.isLoading) return <Skeletons count={4} />;
  const p = query.data;
  if (!p || !p.id)
    return (
      <div className="space-y-4 py-10 text-center">
        <p className="text-slate-700">Preinscription non trouvee</p>
        <Button variant="outline" onClick={onBack}>
          Retour
        </Button>
      </div>
    );
  const reviewer = p.reviewedBy ? `${p.reviewedBy.firstname ?? ''} ${p.reviewedBy.lastname ?? ''}`.trim() : '';
  const canEnrol = p.status === 'approved' && !p.hasRegistration;
  const documents = p.documents ?? [];

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-3">
          {backArrow}
          <div>
            <h2 className="text-xl font-semibold text-slate-900">Preinscription {p.reference}</h2>
            <p className="text-sm text-slate-500">Soumise le {longDateTime(p.createdAt)}</p>
          </div>
          <PreRegistrationStatusBadge status={p.status} />
        </div>
        <div className="flex flex-wrap gap-2">
          {p.status === 'pending' && (
            <>
              <Button variant="destructive" onClick={() => setDialog('reject')}>
                <X aria-hidden className="size-4" />
                Rejeter
              </Button>
              <Button className="bg-emerald-600 hover:bg-emerald-700" onClick={() => setDialog('approve')}>
                <Check aria-hidden className="size-4" />
                Approuver
              </Button>
            </>
          )}
          {canEnrol && (
            <>
              <Button variant="outline" onClick={() => setDialog('enroll')}>
                <GraduationCap aria-hidden className="size-4" />
                Entrer en classe
              </Button>
              <Button onClick={() => setDialog('payment')}>
                <Wallet aria-hidden className="size-4" />
                Enregistrer un paiement
              </Button>
            </>
          )}
        </div>
      </div>

      {p.status === 'rejected' && p.rejectionReason && (
        <Card className="border-red-300">
          <CardHeader>
            <CardTitle className="text-red-700">Motif du rejet</CardTitle>
          </CardHeader>
          <CardContent className="space-y-2">
            <p className="text-sm text-slate-800">{p.rejectionReason}</p>
            {p.reviewedAt && reviewer && (
              <p className="text-xs text-slate-500">
                Rejete le {longDateTime(p.reviewedAt)} par {reviewer}
              </p>
            )}
          </CardContent>
        </Card>
      )}

      <div className="grid gap-6 lg:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle>Informations de l'eleve</CardTitle>
          </CardHeader>
          <CardContent>
            <dl>
              <Row label="Nom">{p.lastname}</Row>
              <Row label="Prenom">{p.firstname}</Row>
              <Row label="Date de naissance">{formatDayMonthYear(p.birthAt, '-')}</Row>
              <Row label="Lieu de naissance">{p.birthIn}</Row>
              <Row label="Genre">{genderText(p.gender)}</Row>
              <Row label="Telephone">{p.phone || '-'}</Row>
              <Row label="Classe demandee">{p.requestedClassLabel}</Row>
              {p.classroom && (
                <Row label="Classe attribuee">
                  <span className="text-emerald-700">{p.classroom.fullName}</span>
                </Row>
              )}
            </dl>
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Informations du parent</CardTitle>
          </CardHeader>
          <CardContent>
            <dl>
              <Row label="Nom">{p.parentLastname}</Row>
              <Row label="Prenom">{p.parentFirstname}</Row>
              <Row label="Telephone">{p.parentPhone}</Row>
              <Row label="Email">{p.parentEmail || '-'}</Row>
            </dl>
          </CardContent>
        </Card>
      </div>

      <Card>
        <CardHeader>
          <CardTitle>Documents fournis ({documents.length})</CardTitle>
        </CardHeader>
        <CardContent>
          {documents.length === 0 ? (
            <p className="text-sm text-slate-500">Aucun document fourni</p>
          ) : (
            <div className="grid gap-3 sm:grid-cols-2">
              {documents.map((d) => {
                const address = d.media?.filename ? uploadUrl(d.media.filename) : undefined;
                return (
                  <div key={d.id} className="flex items-center justify-between gap-3 rounded-lg border border-slate-200 px-3 py-2">
                    <div className="flex min-w-0 items-center gap-3">
                      <FileText aria-hidden className="size-5 shrink-0 text-brand" />
                      <div className="min-w-0">
                        <p className="text-sm font-medium text-slate-900">{d.requiredDocument?.name}</p>
                        <p className="truncate text-xs text-slate-500">{d.media?.filename}</p>
                      </div>
                    </div>
                    {address && (
                      <div className="flex shrink-0 gap-2">
                        <Button asChild variant="outline" size="sm">
                          <a href={address} target="_blank" rel="noopener noreferrer">
                            <ExternalLink aria-hidden className="size-4" />
                            Voir
                          </a>
                        </Button>
                        <Button asChild variant="outline" size="sm">
                          <a href={address} download={d.media?.filename}>
                            <Download aria-hidden className="size-4" />
                            Telecharger
                          </a>
                        </Button>
                      </div>
                    )}
                  </div>
                );
              })}
            </div>
          )}
        </CardContent>
      </Card>

      <ApprovePreRegistrationDialog schoolId={schoolId} yearId={yearId} request={dialog === 'approve' ? p : null} onClose={() => setDialog(null)} />
      <RejectPreRegistrationDialog schoolId={schoolId} request={dialog === 'reject' ? p : null} onClose={() => setDialog(null)} />
      <EnrollPreRegistrationDialog schoolId={schoolId} request={dialog === 'enroll' ? p : null} onClose={() => setDialog(null)} />
      <PreRegistrationPaymentDialog schoolId={schoolId} request={dialog === 'payment' ? p : null} onClose={() => setDialog(null)} />
    </div>
  );
}
