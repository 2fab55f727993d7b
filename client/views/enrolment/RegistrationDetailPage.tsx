import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Link, useParams } from 'react-router';
import { ArrowLeft, CalendarClock, Check, ClipboardList, Pencil, PlusCircle, X } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame } from '@/core/context';
import { Button, buttonClass, Card, CardContent, CardHeader, CardTitle, Input, Skeleton } from '@/shared/ui';
import { DataTable, DateCell, MoneyCell, type Column } from '@/shared/list';
import { paymentSummaryQuery, useUpdateStudentNumber } from './enrolment.queries';
import { CreatePaymentDialog } from './CreatePaymentDialog';
import { CustomScheduleDialog } from './CustomScheduleDialog';
import { PaymentStatusBadge } from './PaymentStatusBadge';
import { PaymentSummaryCard } from './PaymentSummaryCard';
import { ReceiptButton } from './ReceiptButton';
import type { PaymentSummaryAnswer, SummaryPayment } from './types';

const paymentColumns: Column<SummaryPayment>[] = [
  { key: 'reference', header: 'Reference', cell: (p) => <span className="font-mono text-xs">{p.reference}</span> },
  { key: 'amount', header: 'Montant', align: 'right', cell: (p) => <MoneyCell value={p.amount} className="font-semibold" /> },
  { key: 'method', header: 'Methode', cell: (p) => p.methodLabel },
  { key: 'status', header: 'Statut', cell: (p) => <PaymentStatusBadge status={p.status} label={p.statusLabel} /> },
  { key: 'date', header: 'Date', cell: (p) => <DateCell value={p.paidAt} withTime /> },
  { key: 'payer', header: 'Payeur', cell: (p) => p.payer || '-' },
  { key: 'receipt', header: 'Reçu', cell: (p) => <ReceiptButton paymentId={p.id} status={p.status} /> },
];

export function RegistrationDetailPage() {
  usePageTitle('Detail inscription');
  return (
    <DirectionPageFrame label="Inscriptions" icon={ClipboardList} deniedTitle="Acces refuse" withYear={false}>
      {(ctx) => <RegistrationDetail schoolId={ctx.schoolId} />}
    </DirectionPageFrame>
  );
}

function RegistrationDetail({ schoolId }: { schoolId: string }) {
  const { registrationId = '' } = useParams();
  const query = useQuery(paymentSummaryQuery(registrationId));
  const [paying, setPaying] = useState(false);
  const [scheduling, setScheduling] = useState(false);

  if (query.isLoading) {
    return (
      <div className="space-y-4" aria-busy>
        <Skeleton className="h-16 rounded-xl bg-slate-200/70" />
        <div className="grid gap-4 lg:grid-cols-2">
          <Skeleton className="h-48 rounded-xl bg-slate-200/60" />
          <Skeleton className="h-48 rounded-xl bg-slate-200/60" />
        </div>
      </div>
    );
  }
  const { registration, summary } = (query.data ?? {}) as PaymentSummaryAnswer;
  if (!registration || !summary) {
    return (
      <Card className="p-10 text-center">
        <p className="font-medium text-slate-700">Inscription non trouvee.</p>
        <Link to="/inscriptions" className={buttonClass('link', 'sm', 'mt-2')}>
          Retour a la liste
        </Link>
      </Card>
    );
  }
  const student = registration.student;

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-3">
          <Link to="/inscriptions" aria-label="Retour" className={buttonClass('outline', 'icon')}>
            <ArrowLeft aria-hidden className="size-4" />
          </Link>
          <div>
            <h1 className="text-xl font-bold text-brand">{student.fullname}</h1>
            <p className="text-sm text-slate-500">{registration.classroom.fullName}</p>
          </div>
        </div>
        {!summary.isFullyPaid && (
          <Button variant="outline" onClick={() => setScheduling(true)}>
            <CalendarClock aria-hidden className="size-4" />
            Échéancier personnalisé
          </Button>
        )}
      </div>

      <div className="grid gap-6 lg:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle>Informations de l'eleve</CardTitle>
          </CardHeader>
          <CardContent>
            <dl className="grid grid-cols-2 gap-4 text-sm">
              <Info label="Nom">{student.lastname}</Info>
              <Info label="Prenom">{student.firstname}</Info>
              <Info label="Classe">{registration.classroom.fullName}</Info>
              <Info label="N° Matricule">
                {student.idNumber ? <span className="font-mono">{student.idNumber}</span> : <em className="text-slate-400">Non defini</em>}
              </Info>
              <div className="col-span-2">
                <EducmasterField registrationId={registrationId} studentId={student.id} value={student.educmasterNumber} />
              </div>
            </dl>
          </CardContent>
        </Card>
        <PaymentSummaryCard summary={summary} />
      </div>

      <Card>
        <CardHeader className="flex flex-row items-center justify-between gap-3">
          <CardTitle>Historique des paiements</CardTitle>
          {!summary.isFullyPaid && (
            <Button variant="secondary" onClick={() => setPaying(true)}>
              <PlusCircle aria-hidden className="size-4" />
              Enregistrer un paiement
            </Button>
          )}
        </CardHeader>
        <CardContent>
          <DataTable columns={paymentColumns} rows={summary.payments ?? []} rowKey={(p) => p.id} emptyTitle="Aucun paiement enregistre." caption="Historique des paiements" />
        </CardContent>
      </Card>

      <CreatePaymentDialog
        open={paying}
        onOpenChange={setPaying}
        registrationId={registrationId}
        schoolId={schoolId}
        studentName={student.fullname}
        classroomName={registration.classroom.fullName}
      />
      <CustomScheduleDialog
        open={scheduling}
        onOpenChange={setScheduling}
        registrationId={registrationId}
        studentName={student.fullname}
        classroomName={registration.classroom.fullName}
      />
    </div>
  );
}

function Info({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div>
      <dt className="text-xs font-medium text-slate-500">{label}</dt>
      <dd className="mt-0.5 font-medium text-slate-900">{children}</dd>
    </div>
  );
}

function EducmasterField({ registrationId, studentId, value }: { registrationId: string; studentId: string; value: string | null }) {
  const save = useUpdateStudentNumber(registrationId);
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(value ?? '');
  const [saving, setSaving] = useState(false);
  const confirm = async () => {
    setSaving(true);
    try {
      await save.mutateAsync({ studentId, number: text });
      setEditing(false);
    } catch {
      // The field stays open with what was typed.
    } finally {
      setSaving(false);
    }
  };
  return (
    <div>
      <dt className="text-xs font-medium text-slate-500">Numero Educmaster</dt>
      <dd className="mt-0.5 flex items-center gap-2 font-medium text-slate-900">
        {editing ? (
          <>
            <Input aria-label="Numero Educmaster" placeholder="Numero Educmaster" value={text} onChange={(e) => setText(e.target.value)} className="h-8 max-w-60" autoFocus />
            <Button size="icon-sm" aria-label="Valider" disabled={saving} onClick={confirm}>
              <Check aria-hidden className="size-4" />
            </Button>
            <Button size="icon-sm" variant="ghost" aria-label="Annuler" onClick={() => setEditing(false)}>
              <X aria-hidden className="size-4" />
            </Button>
          </>
        ) : (
          <>
            {value ? <span className="font-mono">{value}</span> : <em className="text-slate-400">Non defini</em>}
            <Button size="icon-sm" variant="ghost" aria-label="Modifier le numero Educmaster" onClick={() => { setText(value ?? ''); setEditing(true); }}>
              <Pencil aria-hidden className="size-4" />
            </Button>
          </>
        )}
      </dd>
    </div>
  );
}
