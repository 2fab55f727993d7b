import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { FileSpreadsheet } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { DataTable, FormDialog, errorText, type Column } from '@/shared/list';
import { Button, Card, CardContent, CardHeader, CardTitle, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { payrollStatementsQuery, useGenerateStatement } from './payroll.queries';
import type { PayrollStatementSummary } from './payroll.types';
import { MONTHS, payMoney } from './payrollRules';
import { PayrollStatementStatusBadge } from './PayrollStatementStatusBadge';

function GenerateDialog({ schoolId, open, onOpenChange }: { schoolId: string; open: boolean; onOpenChange: (open: boolean) => void }) {
  const [month, setMonth] = useState('');
  const generate = useGenerateStatement(schoolId);
  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      onClosed={() => setMonth('')}
      title="Générer un état de salaire"
      description="Sélectionnez le mois pour lequel générer l'état de salaire."
      submitLabel="Générer"
      busyLabel="Génération..."
      errorFallback="Erreur lors de la génération"
      submitDisabled={!month}
      onSubmit={async () => {
        const answer = await generate.mutateAsync(Number(month));
        if (answer?.message) toast.success(answer.message);
      }}
    >
      <div className="space-y-1.5">
        <Label htmlFor="payroll-month">Mois</Label>
        <Select value={month || undefined} onValueChange={setMonth}>
          <SelectTrigger id="payroll-month" aria-label="Mois">
            <SelectValue placeholder="Sélectionner un mois" />
          </SelectTrigger>
          <SelectContent>
            {MONTHS.map((label, i) => (
              <SelectItem key={label} value={String(i + 1)}>
                {label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
    </FormDialog>
  );
}

function StatementList({ schoolId, yearId }: { schoolId: string; yearId?: string }) {
  const navigate = useNavigate();
  const [generating, setGenerating] = useState(false);
  const query = useQuery(payrollStatementsQuery(schoolId, yearId));
  const columns: Column<PayrollStatementSummary>[] = [
    { key: 'month', header: 'Mois', cell: (s) => <span className="font-medium">{s.monthLabel}</span> },
    { key: 'status', header: 'Statut', cell: (s) => <PayrollStatementStatusBadge status={s.status} label={s.statusLabel} /> },
    { key: 'count', header: 'Bénéficiaires', cell: (s) => s.teacherCount },
    { key: 'total', header: 'Montant total', cell: (s) => payMoney(s.totalAmount) },
    {
      key: 'actions',
      header: 'Actions',
      cell: (s) => (
        <Button size="sm" variant="outline" onClick={() => navigate(`/comptabilite/etats-de-salaires/${s.id}`)}>
          Voir
        </Button>
      ),
    },
  ];
  return (
    <div className="space-y-4">
      <div className="flex justify-end">
        <Button onClick={() => setGenerating(true)}>Générer un état</Button>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>États de salaires</CardTitle>
        </CardHeader>
        <CardContent>
          <DataTable
            columns={columns}
            rows={query.data?.items}
            rowKey={(s) => s.id}
            loading={query.isLoading}
            error={query.isError ? errorText(query.error, 'Erreur lors du chargement') : undefined}
            emptyTitle="Aucun état de salaire généré."
            emptyDescription={'Cliquez sur "Générer un état" pour commencer.'}
          />
        </CardContent>
      </Card>
      <GenerateDialog schoolId={schoolId} open={generating} onOpenChange={setGenerating} />
    </div>
  );
}

/** The year's monthly pay statements and their generation. */
export function PayrollStatementsPage() {
  usePageTitle('États de salaires');
  return (
    <DirectionPageFrame label="États de salaires" icon={FileSpreadsheet} deniedTitle="Erreur" deniedText="Impossible de charger les données. Veuillez réessayer.">
      {({ schoolId, yearId }) => <StatementList key={schoolId} schoolId={schoolId} yearId={yearId} />}
    </DirectionPageFrame>
  );
}
