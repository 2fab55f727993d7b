import { useQueries, useQuery } from '@tanstack/react-query';
import { FileText } from 'lucide-react';
import { Link } from 'react-router';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { formatAmount } from '@/shared/format';
import { DataTable, errorText, type Column } from '@/shared/list';
import { Card, CardContent, CardHeader, CardTitle } from '@/shared/ui';
import { PayrollStatementStatusBadge, payrollStatementQuery, payrollStatementsQuery, type PayrollStatement, type PayrollStatementLine } from '@/views/payroll';
import { HR_HUB, HrHeader } from './hrParts';

interface PayRow {
  statement: PayrollStatement;
  line: PayrollStatementLine;
}

const columns: Column<PayRow>[] = [
  { key: 'month', header: 'Période', cell: (r) => <span className="font-medium">{r.statement.monthLabel}</span> },
  { key: 'name', header: 'Employé', cell: (r) => r.line.beneficiary?.name ?? r.line.teacher.fullname },
  { key: 'position', header: 'Poste', cell: (r) => r.line.beneficiary?.position || '—' },
  { key: 'gross', header: 'Brut', align: 'right', cell: (r) => formatAmount(r.line.finalAmount) },
  { key: 'tax', header: 'Retenue fiscale', align: 'right', cell: (r) => formatAmount(r.line.taxAmount) },
  {
    key: 'deductions',
    header: 'Déductions',
    cell: (r) =>
      r.line.deductions.length === 0 ? (
        '—'
      ) : (
        <ul className="space-y-0.5 text-xs">
          {r.line.deductions.map((d) => (
            <li key={d.id}>
              {d.sourceTypeLabel} : {formatAmount(d.amount)}
            </li>
          ))}
        </ul>
      ),
  },
  { key: 'net', header: 'Net', align: 'right', cell: (r) => <span className="font-semibold">{formatAmount(r.line.netAmount)}</span> },
  { key: 'status', header: 'État', cell: (r) => <PayrollStatementStatusBadge status={r.statement.status} label={r.statement.statusLabel} /> },
  {
    key: 'open',
    header: '',
    align: 'right',
    cell: (r) => (
      <Link className="text-sm font-medium text-brand hover:underline" to={`/comptabilite/etats-de-salaires/${r.statement.id}`}>
        Voir l'état
      </Link>
    ),
  },
];

/** The employees' pay lines of the year's statements, newest month first. */
function PayLines({ schoolId, yearId }: { schoolId: string; yearId?: string }) {
  const list = useQuery(payrollStatementsQuery(schoolId, yearId));
  const statements = (list.data?.items ?? []).filter((s) => s.status !== 'cancelled');
  const details = useQueries({ queries: statements.map((s) => payrollStatementQuery(s.id)) });
  const loading = list.isLoading || details.some((d) => d.isLoading);
  const failed = list.error ?? details.find((d) => d.error)?.error;
  const rows: PayRow[] = details.flatMap((d) =>
    d.data ? d.data.lines.filter((l) => l.beneficiary?.type === 'employee').map((line) => ({ statement: d.data, line })) : [],
  );
  return (
    <Card>
      <CardHeader>
        <CardTitle>Lignes de paie du personnel</CardTitle>
      </CardHeader>
      <CardContent>
        <DataTable
          columns={columns}
          rows={loading ? undefined : rows}
          rowKey={(r) => r.line.id}
          loading={loading}
          error={failed ? errorText(failed, 'Erreur lors du chargement') : undefined}
          emptyTitle="Aucune fiche de paie pour cette année."
          emptyDescription="Les employés figurent sur les états de salaires générés chaque mois."
        />
      </CardContent>
    </Card>
  );
}

/** Payslips of the non-teaching staff: their lines on the monthly pay statements. */
export function FichesDePaiePage() {
  usePageTitle('Fiches de paie');
  return (
    <DirectionPageFrame label="Fiches de paie" icon={FileText}>
      {({ schoolId, yearId }) => (
        <div className="space-y-6">
          <HrHeader back={HR_HUB} icon={FileText} title="Fiches de paie" subtitle="Bulletins de salaire du personnel" />
          <PayLines key={schoolId} schoolId={schoolId} yearId={yearId} />
        </div>
      )}
    </DirectionPageFrame>
  );
}
