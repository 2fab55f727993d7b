import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { PlusCircle, Sun, Wallet } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { useAcademicYear } from '@/core/context';
import { cashierPaymentsQuery, PaymentsTable } from '@/views/enrolment';
import { Alert, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Skeleton } from '@/shared/ui';
import { Field } from '@/shared/form';
import { DataTable, FormDialog, Paged, SearchField, money, type Column } from '@/shared/list';
import { formatNumber } from '@/shared/format';
import { toast } from '@/shared/toast';
import { summerClassroomsQuery, summerPaymentsQuery, summerPeriodQuery, summerRegistrationsQuery, useCreateSummerPayment, useCreateSummerRegistration } from './summer.queries';
import { openSummerReceipt } from './summer.service';
import { amountOrNull } from './summerRules';
import type { SummerCourseClassroom, SummerCourseRegistration } from './summer.types';

const DESK_METHODS = [
  { value: 'cash', label: 'Espèces' },
  { value: 'momo', label: 'Mobile Money' },
  { value: 'bank_transfer', label: 'Virement bancaire' },
  { value: 'check', label: 'Chèque' },
];

/** The cashier's summer-course desk: registrations of the open period, new ones, and their payments. */
export function SummerCashierPage() {
  usePageTitle('Cours de vacances');
  const years = useAcademicYear();
  const desk = useQuery(cashierPaymentsQuery({ yearId: years.yearId, page: 1 }));
  if (desk.isLoading && !desk.data) return <Skeleton className="h-64 rounded-xl" />;
  const answer = desk.data;
  if (!answer?.hasAccess || !answer.school) {
    return (
      <Alert variant="error" title="Accès refusé">
        {answer?.message || "Vous n'avez pas accès à cette page."}
      </Alert>
    );
  }
  const yearId = years.yearId;
  return yearId ? <SummerDesk schoolId={answer.school.id} schoolName={answer.school.name} yearId={yearId} /> : <Skeleton className="h-64 rounded-xl" />;
}

function SummerDesk({ schoolId, schoolName, yearId }: { schoolId: string; schoolName: string; yearId: string }) {
  const [search, setSearch] = useState('');
  const [registering, setRegistering] = useState(false);
  const [paying, setPaying] = useState<SummerCourseRegistration | null>(null);
  const period = useQuery(summerPeriodQuery(schoolId, yearId, true));
  const periodId = period.data?.exists ? period.data.period?.id : undefined;
  const classrooms = useQuery(summerClassroomsQuery(periodId, true));
  const registrations = useQuery(summerRegistrationsQuery(schoolId, { yearId, status: 'active', search: search || undefined, page: 1, limit: 20 }));
  const payments = useQuery(summerPaymentsQuery(schoolId, { yearId, page: 1, limit: 20 }));

  const columns: Column<SummerCourseRegistration>[] = [
    { key: 'reference', header: 'Référence', cell: (r) => <span className="font-mono text-xs">{r.reference}</span> },
    { key: 'student', header: 'Élève', cell: (r) => <span className="font-medium text-slate-900">{r.student.fullname}</span> },
    { key: 'classroom', header: 'Classe', cell: (r) => r.classroom?.fullName || '-' },
    { key: 'fees', header: 'Frais', align: 'right', cell: (r) => <span className="tabular-nums">{formatNumber(r.fees)}</span> },
    { key: 'paid', header: 'Payé', align: 'right', cell: (r) => <span className="tabular-nums text-emerald-600">{formatNumber(r.totalPaid)}</span> },
    { key: 'remaining', header: 'Reste', align: 'right', cell: (r) => <span className="tabular-nums text-amber-600">{formatNumber(Math.max(0, r.remaining))}</span> },
    {
      key: 'actions',
      header: 'Actions',
      cell: (r) =>
        r.remaining > 0 ? (
          <Button size="sm" variant="outline" onClick={() => setPaying(r)}>
            <Wallet aria-hidden className="size-4" />
            Encaisser
          </Button>
        ) : (
          <span className="text-sm text-emerald-600">Soldé</span>
        ),
    },
  ];

  if (period.isLoading) return <Skeleton className="h-64 rounded-xl" />;
  if (!periodId)
    return (
      <Alert variant="info" title="Cours de vacances">
        Aucune période de cours de vacances n&apos;est définie pour cette année.
      </Alert>
    );
  return (
    <div className="space-y-6">
      <Card>
        <CardHeader className="flex flex-row items-start justify-between gap-4">
          <div>
            <CardTitle className="flex items-center gap-2">
              <Sun aria-hidden className="size-5 text-amber-500" />
              Cours de vacances — {schoolName}
            </CardTitle>
            <CardDescription>Inscriptions actives et encaissement des frais des cours de vacances.</CardDescription>
          </div>
          <Button variant="secondary" onClick={() => setRegistering(true)}>
            <PlusCircle aria-hidden className="size-4" />
            Nouvelle inscription
          </Button>
        </CardHeader>
        <CardContent className="space-y-4">
          <SearchField value={search} onChange={setSearch} placeholder="Rechercher un élève..." className="max-w-xs" />
          <DataTable
            columns={columns}
            rows={registrations.isError ? [] : Paged.items(registrations.data)}
            rowKey={(r) => r.id}
            loading={registrations.isLoading}
            placeholderRows={5}
            emptyTitle="Aucune inscription trouvée."
            caption="Inscriptions aux cours de vacances"
          />
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Derniers paiements</CardTitle>
        </CardHeader>
        <CardContent>
          <PaymentsTable payments={Paged.items(payments.data)} loading={payments.isLoading} openReceipt={openSummerReceipt} />
        </CardContent>
      </Card>
      <NewRegistrationDialog open={registering} onOpenChange={setRegistering} schoolId={schoolId} yearId={yearId} classrooms={classrooms.data ?? []} />
      {paying && <PaymentDialog registration={paying} onClose={() => setPaying(null)} />}
    </div>
  );
}

const blank = { summerClassroomId: '', lastname: '', firstname: '', parentLastname: '', parentFirstname: '', parentPhone: '' };

function NewRegistrationDialog({ open, onOpenChange, schoolId, yearId, classrooms }: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  schoolId: string;
  yearId: string;
  classrooms: SummerCourseClassroom[];
}) {
  const [form, setForm] = useState(blank);
  const create = useCreateSummerRegistration(schoolId);
  const set = (change: Partial<typeof blank>) => setForm((f) => ({ ...f, ...change }));
  const text = (key: keyof typeof blank, label: string, required = false) => (
    <Field id={`summer-${key}`} label={label} required={required}>
      <Input id={`summer-${key}`} value={form[key]} maxLength={80} onChange={(e) => set({ [key]: e.target.value })} />
    </Field>
  );
  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      title="Nouvelle inscription aux cours de vacances"
      submitLabel="Inscrire"
      cancelLabel="Annuler"
      errorFallback="Impossible d'enregistrer l'inscription."
      submitDisabled={!form.summerClassroomId || !form.lastname.trim() || !form.firstname.trim()}
      onClosed={() => setForm(blank)}
      onSubmit={async () => {
        const answer = await create.mutateAsync({ yearId, ...form });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      <div className="grid gap-4">
        <Field id="summer-classroom" label="Classe" required>
          <Select value={form.summerClassroomId || undefined} onValueChange={(summerClassroomId) => set({ summerClassroomId })}>
            <SelectTrigger id="summer-classroom" className="w-full">
              <SelectValue placeholder="Sélectionner une classe" />
            </SelectTrigger>
            <SelectContent>
              {classrooms.map((c) => (
                <SelectItem key={c.id} value={c.id}>
                  {c.classroom.fullName}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
        <div className="grid grid-cols-2 gap-4">
          {text('lastname', "Nom de l'élève", true)}
          {text('firstname', "Prénom de l'élève", true)}
          {text('parentLastname', 'Nom du parent')}
          {text('parentFirstname', 'Prénom du parent')}
        </div>
        {text('parentPhone', 'Téléphone du parent')}
      </div>
    </FormDialog>
  );
}

function PaymentDialog({ registration, onClose }: { registration: SummerCourseRegistration; onClose: () => void }) {
  const [form, setForm] = useState({ amount: String(Math.max(0, registration.remaining)), method: 'cash', payer: '' });
  const pay = useCreateSummerPayment();
  const amount = amountOrNull(form.amount);
  return (
    <FormDialog
      open
      onOpenChange={(open) => !open && onClose()}
      title="Encaisser un paiement"
      description={`${registration.student.fullname} — ${registration.classroom?.fullName ?? ''} · Reste ${money(registration.remaining)}`}
      submitLabel="Enregistrer le paiement"
      cancelLabel="Annuler"
      errorFallback="Impossible d'enregistrer le paiement."
      submitDisabled={!amount || amount < 1 || !form.method}
      onSubmit={async () => {
        const answer = await pay.mutateAsync({ registrationId: registration.id, amount: amount ?? 0, method: form.method, ...(form.payer.trim() ? { payer: form.payer.trim() } : {}) });
        toast.success(answer?.message || 'Paiement enregistré.');
      }}
    >
      <div className="grid gap-4">
        <Field id="summer-amount" label="Montant (FCFA)" required>
          <Input id="summer-amount" type="number" min={1} value={form.amount} onChange={(e) => setForm({ ...form, amount: e.target.value })} />
        </Field>
        <Field id="summer-method" label="Méthode de paiement" required>
          <Select value={form.method} onValueChange={(method) => setForm({ ...form, method })}>
            <SelectTrigger id="summer-method" className="w-full">
              <SelectValue placeholder="Méthode" />
            </SelectTrigger>
            <SelectContent>
              {DESK_METHODS.map((m) => (
                <SelectItem key={m.value} value={m.value}>
                  {m.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
        <Field id="summer-payer" label="Payé par">
          <Input id="summer-payer" value={form.payer} maxLength={120} onChange={(e) => setForm({ ...form, payer: e.target.value })} />
        </Field>
      </div>
    </FormDialog>
  );
}
