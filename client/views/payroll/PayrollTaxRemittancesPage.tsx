import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { Link } from 'react-router';
import { Landmark } from 'lucide-react';
import { uploadUrl } from '@/core/api';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { formatDate, schoolToday } from '@/shared/format';
import { ConfirmDialog, DataTable, FormDialog, errorText, type Column } from '@/shared/list';
import { DateInput } from '@/shared/form';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { payrollTaxRemittancesQuery, useCancelRemittance, usePayRemittance } from './payroll.queries';
import type { TaxRemittanceEntry } from './payroll.types';
import { REMITTANCE_METHODS, payMoney } from './payrollRules';
import { formatAmount } from '@/shared/format';

function AttachmentLinks({ names }: { names: string[] }) {
  const [open, setOpen] = useState(false);
  if (names.length === 0) return null;
  if (names.length === 1)
    return (
      <a className="text-xs text-brand underline" href={uploadUrl(`payroll/${names[0]}`)} target="_blank" rel="noreferrer">
        1 piece jointe
      </a>
    );
  return (
    <span className="text-xs">
      <button type="button" className="text-brand underline" onClick={() => setOpen(!open)}>
        {names.length} pieces jointes
      </button>
      {open &&
        names.map((n, i) => (
          <a key={n} className="ml-2 text-brand underline" href={uploadUrl(`payroll/${n}`)} target="_blank" rel="noreferrer">
            Piece {i + 1}
          </a>
        ))}
    </span>
  );
}

function RemitDialog({ entry, onClose }: { entry: TaxRemittanceEntry | null; onClose: () => void }) {
  const [date, setDate] = useState(schoolToday());
  const [method, setMethod] = useState('bank_transfer');
  const [notes, setNotes] = useState('');
  const [files, setFiles] = useState<File[]>([]);
  const pay = usePayRemittance();
  return (
    <FormDialog
      open={!!entry}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => {
        setDate(schoolToday());
        setMethod('bank_transfer');
        setNotes('');
        setFiles([]);
      }}
      title="Verser la retenue fiscale"
      submitLabel="Enregistrer le versement"
      busyLabel="..."
      errorFallback="Erreur lors de l'enregistrement"
      submitDisabled={!date || !method}
      onSubmit={async () => {
        if (!entry) return;
        const form = new FormData();
        form.append('amount', String(entry.totalTaxAmount));
        form.append('paidAt', date);
        form.append('paymentMethod', method);
        if (notes.trim()) form.append('notes', notes.trim());
        for (const f of files) form.append('attachments[]', f);
        const answer = await pay.mutateAsync({ statementId: entry.statementId, form });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      {entry && (
        <div className="space-y-1 rounded-lg bg-slate-50 p-3 text-sm">
          <p>Mois : {entry.monthLabel}</p>
          <p>Montant a verser : {formatAmount(entry.totalTaxAmount)}</p>
          <p className="text-xs text-slate-500">Le montant correspond au total des retenues et ne peut pas etre modifie.</p>
        </div>
      )}
      <div className="space-y-1.5">
        <Label htmlFor="remit-date">Date de versement</Label>
        <DateInput id="remit-date" value={date} onValueChange={setDate} />
      </div>
      <div className="space-y-1.5">
        <Label htmlFor="remit-method">Methode de paiement</Label>
        <Select value={method} onValueChange={setMethod}>
          <SelectTrigger id="remit-method" aria-label="Methode de paiement">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {REMITTANCE_METHODS.map((m) => (
              <SelectItem key={m.value} value={m.value}>
                {m.label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      <div className="space-y-1.5">
        <Label htmlFor="remit-notes">Notes (optionnel)</Label>
        <Input id="remit-notes" value={notes} onChange={(e) => setNotes(e.target.value)} placeholder="Reference, numero de recu..." />
      </div>
      <div className="space-y-1.5">
        <Label htmlFor="remit-files">Pieces justificatives (optionnel)</Label>
        <Input id="remit-files" type="file" multiple onChange={(e) => setFiles([...(e.target.files ?? [])])} />
      </div>
    </FormDialog>
  );
}

function Remittances({ schoolId, yearId }: { schoolId: string; yearId?: string }) {
  const query = useQuery(payrollTaxRemittancesQuery(schoolId, yearId));
  const [paying, setPaying] = useState<TaxRemittanceEntry | null>(null);
  const [cancelling, setCancelling] = useState<TaxRemittanceEntry | null>(null);
  const cancel = useCancelRemittance();
  const o = query.data;
  const columns: Column<TaxRemittanceEntry>[] = [
    { key: 'month', header: 'Mois', cell: (e) => <span className="font-medium">{e.monthLabel}</span> },
    {
      key: 'statement',
      header: 'Etat de salaire',
      cell: (e) => (
        <Link className="text-brand underline" to={`/comptabilite/etats-de-salaires/${e.statementId}`}>
          {e.statementStatusLabel}
        </Link>
      ),
    },
    { key: 'rate', header: 'Taux', cell: (e) => `${e.taxRate}%` },
    { key: 'amount', header: 'Montant retenue', cell: (e) => payMoney(e.totalTaxAmount) },
    {
      key: 'status',
      header: 'Statut',
      cell: (e) =>
        e.remittance ? (
          <div className="space-y-0.5 text-xs">
            <p className="font-medium text-emerald-700">Verse le {formatDate(e.remittance.paidAt)}</p>
            <p>{e.remittance.paymentMethodLabel}</p>
            {e.remittance.notes && <p className="text-slate-500">{e.remittance.notes}</p>}
            <AttachmentLinks names={e.remittance.attachments} />
          </div>
        ) : (
          <span className="text-amber-700">En attente</span>
        ),
    },
    {
      key: 'actions',
      header: 'Actions',
      cell: (e) =>
        e.isPaid ? (
          <Button size="sm" variant="outline" onClick={() => setCancelling(e)}>
            Annuler
          </Button>
        ) : (
          <Button size="sm" onClick={() => setPaying(e)}>
            Verser
          </Button>
        ),
    },
  ];
  return (
    <div className="space-y-4">
      {o && (
        <div className="grid gap-4 sm:grid-cols-3">
          {(
            [
              ['Total retenues', o.totalDue],
              ['Deja verse', o.totalPaid],
              ['Restant a verser', o.totalRemaining],
            ] as const
          ).map(([label, value]) => (
            <Card key={label}>
              <CardContent className="pt-6">
                <p className="text-xs text-slate-500">{label}</p>
                <p className="text-xl font-semibold">{payMoney(value)}</p>
              </CardContent>
            </Card>
          ))}
        </div>
      )}
      <Card>
        <CardHeader>
          <CardTitle>Retenues fiscales par mois</CardTitle>
        </CardHeader>
        <CardContent>
          <DataTable
            columns={columns}
            rows={o?.items}
            rowKey={(e) => e.statementId}
            loading={query.isLoading}
            error={query.isError ? errorText(query.error, 'Erreur lors du chargement') : undefined}
            emptyTitle="Aucune retenue fiscale a afficher."
            emptyDescription="Les retenues apparaitront lorsque des etats de salaires seront valides avec un taux de retenue configure."
          />
        </CardContent>
      </Card>
      <RemitDialog entry={paying} onClose={() => setPaying(null)} />
      <ConfirmDialog
        open={!!cancelling}
        onOpenChange={(open) => !open && setCancelling(null)}
        title="Annuler le versement"
        description={
          cancelling && (
            <span className="space-y-2">
              <span className="block">Voulez-vous vraiment annuler le versement de la retenue fiscale pour le mois de {cancelling.monthLabel} ?</span>
              <span className="block">Montant : {formatAmount(cancelling.totalTaxAmount)}</span>
              <span className="block text-red-600">Cette action est irreversible. Le versement sera supprime et la retenue repassera en attente.</span>
            </span>
          )
        }
        confirmLabel="Oui, annuler le versement"
        cancelLabel="Non, conserver"
        destructive
        onConfirm={async () => {
          if (!cancelling?.remittance) return;
          try {
            const answer = await cancel.mutateAsync(cancelling.remittance.id);
            if (answer?.message) toast.success(answer.message);
          } catch (e) {
            toast.error(errorText(e, "Erreur lors de l'annulation"));
            throw e;
          }
        }}
      />
    </div>
  );
}

/** The tax withheld month by month, and its remittance to the tax office. */
export function PayrollTaxRemittancesPage() {
  usePageTitle('Retenues fiscales');
  return (
    <DirectionPageFrame label="Retenues fiscales" icon={Landmark} deniedTitle="Erreur" deniedText="Impossible de charger les donnees.">
      {({ schoolId, yearId }) => <Remittances key={schoolId} schoolId={schoolId} yearId={yearId} />}
    </DirectionPageFrame>
  );
}
