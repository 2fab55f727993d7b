import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { ChevronDown, ChevronRight, Sun } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { DataTable, errorText, type Column } from '@/shared/list';
import { Alert, Button, Card, CardContent, CardHeader, CardTitle, LoadingBlock } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { summerCoursePayrollsQuery, useGenerateSummerPayroll } from './payroll.queries';
import type { SummerCoursePayrollSummary } from './payroll.types';
import { payMoney } from './payrollRules';
import { PayrollStatementStatusBadge } from './PayrollStatementStatusBadge';
import { SUMMER_PAYROLL_PATH, SummerCoursePayrollDetail } from './SummerCoursePayrollDetail';

/** The statement shown inline: the first of the list that is not cancelled (the server lists the newest first). */
export function currentSummerStatement(items: SummerCoursePayrollSummary[]): SummerCoursePayrollSummary | undefined {
  return items.find((s) => s.status !== 'cancelled');
}

function GenerateCard({ schoolId }: { schoolId: string }) {
  const generate = useGenerateSummerPayroll(schoolId);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Salaires — Cours de vacances</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3 text-center">
        <p className="font-medium">Aucun état de salaire de cours de vacances.</p>
        <p className="text-sm text-slate-500">Cliquez sur le bouton ci-dessous pour générer l'état.</p>
        <Button
          disabled={generate.isPending}
          onClick={async () => {
            try {
              const answer = await generate.mutateAsync();
              if (answer?.message) toast.success(answer.message);
            } catch (e) {
              toast.error(errorText(e, 'Erreur lors de la génération'));
            }
          }}
        >
          {generate.isPending ? 'Génération...' : "Générer l'état"}
        </Button>
      </CardContent>
    </Card>
  );
}

function CancelledStatements({ items }: { items: SummerCoursePayrollSummary[] }) {
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const columns: Column<SummerCoursePayrollSummary>[] = [
    { key: 'period', header: 'Période', cell: (s) => <span className="font-medium">{s.periodLabel}</span> },
    { key: 'year', header: 'Année', cell: (s) => s.yearLabel ?? '—' },
    { key: 'status', header: 'Statut', cell: (s) => <PayrollStatementStatusBadge status={s.status} label={s.statusLabel} /> },
    { key: 'count', header: 'Enseignants', cell: (s) => s.teacherCount },
    { key: 'total', header: 'Montant total', cell: (s) => payMoney(s.totalAmount) },
    {
      key: 'actions',
      header: 'Actions',
      cell: (s) => (
        <Button size="sm" variant="outline" onClick={() => navigate(`${SUMMER_PAYROLL_PATH}/${s.id}`)}>
          Voir
        </Button>
      ),
    },
  ];
  return (
    <div className="space-y-2">
      <Button variant="outline" onClick={() => setOpen(!open)}>
        {open ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />}
        États annulés ({items.length})
      </Button>
      {open && (
        <Card>
          <CardContent className="pt-6">
            <DataTable columns={columns} rows={items} rowKey={(s) => s.id} emptyTitle="Aucun état annulé." />
          </CardContent>
        </Card>
      )}
    </div>
  );
}

function SummerPayroll({ schoolId }: { schoolId: string }) {
  const query = useQuery(summerCoursePayrollsQuery(schoolId));
  if (query.isLoading) return <LoadingBlock />;
  if (!query.data) return <Alert variant="error">Impossible de charger les données. Veuillez réessayer.</Alert>;
  const items = query.data.items;
  const current = currentSummerStatement(items);
  const cancelled = items.filter((s) => s.status === 'cancelled');
  return (
    <div className="space-y-4">
      {current ? <SummerCoursePayrollDetail key={current.id} id={current.id} /> : <GenerateCard schoolId={schoolId} />}
      {cancelled.length > 0 && <CancelledStatements items={cancelled} />}
    </div>
  );
}

/** The summer period's pay statement: shown inline once generated, else its generation; cancelled ones below. */
export function SummerCoursePayrollPage() {
  usePageTitle('Salaires vacances');
  return (
    <DirectionPageFrame label="Salaires vacances" icon={Sun} withYear={false} deniedTitle="Erreur" deniedText="Impossible de charger les données. Veuillez réessayer.">
      {({ schoolId }) => <SummerPayroll key={schoolId} schoolId={schoolId} />}
    </DirectionPageFrame>
  );
}
