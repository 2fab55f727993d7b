import { useQuery } from '@tanstack/react-query';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useSelectedSchool } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { Field } from '@/shared/form';
import { ConfirmDialog, FormDialog, errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, Checkbox, Input, Skeleton, Textarea, cn } from '@/shared/ui';
import { budgetQuery, budgetTemplatesQuery, useCreateBudget, useDeleteBudgetLine, useSaveBudgetLine } from './books.queries';
import type { Budget, BudgetCategory, BudgetLine, BudgetLineInput } from './books.types';
import { executionPercent, groupLinesByRubric, typedAmount } from './bookRules';
import { AccountingListLayout, ChoiceSelect, francs } from './shared';

function CreateBudgetDialog({ open, onClose, schoolId, year }: { open: boolean; onClose: () => void; schoolId: string; year?: { id: string; label: string } | null }) {
  const [title, setTitle] = useState(year ? `Budget ${year.label}` : '');
  const [description, setDescription] = useState('');
  const create = useCreateBudget(schoolId);
  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => !next && onClose()}
      onClosed={() => {
        setTitle(year ? `Budget ${year.label}` : '');
        setDescription('');
      }}
      title={year ? `Créer le budget ${year.label}` : 'Créer le budget'}
      description="Démarrez le budget prévisionnel de l'année, puis ajoutez-y vos recettes et dépenses."
      submitLabel="Créer le budget"
      errorFallback="Une erreur est survenue"
      onSubmit={async () => {
        const answer = await create.mutateAsync({ title: title.trim() || undefined, description: description.trim() || undefined, yearId: year?.id });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      <Field id="budget-title" label="Intitulé">
        <Input id="budget-title" value={title} onChange={(e) => setTitle(e.target.value)} />
      </Field>
      <Field id="budget-description" label="Description">
        <Textarea id="budget-description" value={description} onChange={(e) => setDescription(e.target.value)} placeholder="Note d'orientation du budget (optionnel)" />
      </Field>
    </FormDialog>
  );
}

interface LineDialogState {
  category: BudgetCategory;
  line: BudgetLine | null;
}

function LineDialog({ state, onClose, schoolId, budgetId }: { state: LineDialogState | null; onClose: () => void; schoolId: string; budgetId: string }) {
  const line = state?.line ?? null;
  const category = state?.category ?? 'revenue';
  const [templateId, setTemplateId] = useState<string | null>(null);
  const [amount, setAmount] = useState('0');
  const [notes, setNotes] = useState('');
  const [tuition, setTuition] = useState(false);
  const [openedFor, setOpenedFor] = useState<LineDialogState | null>(null);
  if (state !== openedFor) {
    setOpenedFor(state);
    setTemplateId(null);
    setAmount(line ? String(line.plannedAmount) : '0');
    setNotes(line?.notes ?? '');
    setTuition(line?.autoSource === 'tuition');
  }
  const templates = useQuery({ ...budgetTemplatesQuery(category), enabled: !!state && !line });
  const save = useSaveBudgetLine(schoolId);
  return (
    <FormDialog
      open={!!state}
      onOpenChange={(next) => !next && onClose()}
      title={line ? 'Modifier la ligne' : category === 'revenue' ? 'Ajouter une recette' : 'Ajouter une dépense'}
      description={line ? line.template.name : 'Choisissez un poste et indiquez le montant prévu.'}
      submitLabel={line ? 'Enregistrer' : 'Ajouter'}
      errorFallback="Une erreur est survenue"
      onSubmit={async () => {
        if (!line && !templateId) throw new Error('Veuillez sélectionner un poste');
        const planned = typedAmount(amount);
        if (!(planned >= 0)) throw new Error('Le montant prévu doit être positif');
        const autoSource = category === 'revenue' ? (tuition ? 'tuition' : null) : undefined;
        const body: BudgetLineInput = line
          ? { plannedAmount: planned, notes: notes.trim() || null, ...(autoSource !== undefined ? { autoSource } : {}) }
          : { templateId: templateId ?? undefined, plannedAmount: planned, ...(notes.trim() ? { notes: notes.trim() } : {}), ...(autoSource !== undefined ? { autoSource } : {}) };
        const answer = await save.mutateAsync({ budgetId, lineId: line?.id ?? null, body });
        if (answer?.message) toast.success(answer.message);
      }}
    >
      {!line && (
        <ChoiceSelect
          id="line-template"
          label="Poste"
          required
          value={templateId}
          onChange={setTemplateId}
          placeholder="Sélectionner un poste"
          disabled={templates.isLoading}
          options={(templates.data?.items ?? []).map((t) => ({ value: t.id, label: t.rubric?.name ? `${t.rubric.name} — ${t.name}` : t.name }))}
        />
      )}
      <Field id="line-amount" label="Montant prévu" required help="Montant en FCFA">
        <Input id="line-amount" inputMode="numeric" placeholder="0" value={amount} onChange={(e) => setAmount(e.target.value.replace(/[^\d\s-]/g, ''))} />
      </Field>
      <Field id="line-notes" label="Notes">
        <Input id="line-notes" value={notes} onChange={(e) => setNotes(e.target.value)} placeholder="Précisions (optionnel)" />
      </Field>
      {category === 'revenue' && (
        <div className="space-y-1">
          <label className="flex items-center gap-2 text-sm font-medium text-slate-700">
            <Checkbox checked={tuition} onCheckedChange={(v) => setTuition(v === true)} aria-label="Réalisé alimenté par les scolarités encaissées" />
            Réalisé alimenté par les scolarités encaissées
          </label>
          <p className="text-xs text-slate-500">Le réalisé de cette ligne = total des scolarités encaissées de l'année. Une seule ligne peut l'être.</p>
        </div>
      )}
    </FormDialog>
  );
}

function Tile({ title, planned, actual, tone }: { title: string; planned: number; actual: number; tone: 'green' | 'red' }) {
  return (
    <Card className="p-5" data-testid="summary-tile">
      <p className={cn('text-sm font-semibold', tone === 'green' ? 'text-emerald-700' : 'text-red-700')}>{title}</p>
      <p className="mt-2 text-xs text-slate-500">Prévu</p>
      <p className="text-2xl font-bold text-slate-900 tabular-nums">{francs(planned)}</p>
      <p className="mt-1 text-sm text-slate-600">
        Réalisé : {francs(actual)} ({executionPercent(actual, planned)}%)
      </p>
    </Card>
  );
}

function LinePanel({ title, tone, lines, planned, editable, onAdd, onEdit, onDelete }: {
  title: string;
  tone: 'green' | 'red';
  lines: BudgetLine[];
  planned: number;
  editable: boolean;
  onAdd: () => void;
  onEdit: (line: BudgetLine) => void;
  onDelete: (line: BudgetLine) => void;
}) {
  return (
    <Card>
      <CardHeader className="flex flex-row items-center justify-between gap-2">
        <CardTitle className={tone === 'green' ? 'text-emerald-700' : 'text-red-700'}>
          {title} · {francs(planned)}
        </CardTitle>
        {editable && (
          <Button size="sm" variant="outline" onClick={onAdd}>
            <Plus aria-hidden className="size-4" />
            Ajouter
          </Button>
        )}
      </CardHeader>
      <CardContent className="space-y-4">
        {lines.length === 0 && <p className="text-sm text-slate-500">Aucune ligne. Cliquez sur « Ajouter ».</p>}
        {groupLinesByRubric(lines).map((group) => (
          <section key={group.rubric} aria-label={group.rubric}>
            <h3 className="mb-1 text-xs font-semibold tracking-wide text-slate-500 uppercase">{group.rubric}</h3>
            <ul className="divide-y divide-slate-100 rounded-lg border border-slate-200">
              {group.lines.map((line) => (
                <li key={line.id} className="flex items-start justify-between gap-3 px-3 py-2">
                  <div className="min-w-0">
                    <p className="font-medium text-slate-900">
                      {line.template.name} {line.autoSource === 'tuition' && <Badge variant="info">Scolarités auto</Badge>}
                    </p>
                    {line.notes && <p className="text-xs text-slate-500">{line.notes}</p>}
                  </div>
                  <div className="flex items-start gap-2">
                    <div className="text-right">
                      <p className="font-semibold tabular-nums">{francs(line.plannedAmount)}</p>
                      {(line.actualAmount > 0 || line.autoSource === 'tuition') && (
                        <p className="text-xs text-slate-500">
                          réalisé {francs(line.actualAmount)}
                          {line.plannedAmount > 0 && ` · ${line.executionRate}%`}
                        </p>
                      )}
                    </div>
                    {editable && (
                      <>
                        <Button variant="ghost" size="icon-sm" aria-label="Modifier" onClick={() => onEdit(line)}>
                          <Pencil aria-hidden className="size-4" />
                        </Button>
                        <Button variant="ghost" size="icon-sm" aria-label="Supprimer" onClick={() => onDelete(line)}>
                          <Trash2 aria-hidden className="size-4 text-red-600" />
                        </Button>
                      </>
                    )}
                  </div>
                </li>
              ))}
            </ul>
          </section>
        ))}
      </CardContent>
    </Card>
  );
}

function BudgetView({ budget, schoolId }: { budget: Budget; schoolId: string }) {
  const [lineDialog, setLineDialog] = useState<LineDialogState | null>(null);
  const [deleting, setDeleting] = useState<BudgetLine | null>(null);
  const remove = useDeleteBudgetLine(schoolId);
  return (
    <>
      <div className="grid gap-4 md:grid-cols-3">
        <Tile title="Recettes" planned={budget.plannedRevenue} actual={budget.actualRevenue} tone="green" />
        <Tile title="Dépenses" planned={budget.plannedExpense} actual={budget.actualExpense} tone="red" />
        <Card className={cn('p-5', budget.isBalanced ? 'bg-blue-50' : 'bg-amber-50')} data-testid="summary-tile">
          <p className="text-sm font-semibold text-slate-700">Solde prévisionnel</p>
          <p className={cn('mt-2 text-2xl font-bold tabular-nums', budget.balance < 0 ? 'text-red-600' : 'text-brand')}>{francs(budget.balance)}</p>
          <Badge className="mt-2" variant={budget.isBalanced ? 'info' : 'warning'}>
            {budget.isBalanced ? 'Équilibré' : 'Non équilibré'}
          </Badge>
        </Card>
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <LinePanel
          title="Recettes"
          tone="green"
          lines={budget.revenueLines}
          planned={budget.plannedRevenue}
          editable={budget.isEditable}
          onAdd={() => setLineDialog({ category: 'revenue', line: null })}
          onEdit={(line) => setLineDialog({ category: 'revenue', line })}
          onDelete={setDeleting}
        />
        <LinePanel
          title="Dépenses"
          tone="red"
          lines={budget.expenseLines}
          planned={budget.plannedExpense}
          editable={budget.isEditable}
          onAdd={() => setLineDialog({ category: 'expense', line: null })}
          onEdit={(line) => setLineDialog({ category: 'expense', line })}
          onDelete={setDeleting}
        />
      </div>
      <LineDialog state={lineDialog} onClose={() => setLineDialog(null)} schoolId={schoolId} budgetId={budget.id} />
      <ConfirmDialog
        open={!!deleting}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Supprimer cette ligne ?"
        description={deleting ? `${deleting.template.name} sera retiré du budget. Cette action est réversible en la recréant.` : ''}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          if (!deleting) return;
          try {
            const answer = await remove.mutateAsync({ budgetId: budget.id, lineId: deleting.id });
            if (answer?.message) toast.success(answer.message);
          } catch (failure) {
            toast.error(errorText(failure, 'Suppression impossible'));
            throw failure;
          }
        }}
      />
    </>
  );
}

export function BudgetPage() {
  usePageTitle('Budget');
  const school = useSelectedSchool();
  const schoolId = school.schoolId ?? '';
  const query = useQuery(budgetQuery(schoolId));
  const [creating, setCreating] = useState(false);
  const answer = query.data;
  const year = answer?.year;
  return (
    <AccountingListLayout school={school} title={answer?.budget?.title || 'Budget'} subtitle={year?.label ? `Budget prévisionnel · ${year.label}` : 'Budget prévisionnel'}>
      {(id) => {
        if (query.isLoading) return <Skeleton className="h-64 rounded-xl bg-slate-200/50" />;
        if (query.isError && !answer) return <p className="text-red-700">{errorText(query.error, 'Impossible de charger le budget.')}</p>;
        if (!answer?.budget)
          return (
            <Card className="p-8 text-center">
              <p className="text-lg font-semibold text-slate-900">Aucun budget pour l'année {year?.label ?? ''}</p>
              <p className="mt-1 text-sm text-slate-500">Créez le budget prévisionnel pour commencer à saisir vos recettes et dépenses.</p>
              <Button className="mt-4" disabled={!id} onClick={() => setCreating(true)}>
                Créer le budget
              </Button>
              <CreateBudgetDialog open={creating} onClose={() => setCreating(false)} schoolId={id} year={year} />
            </Card>
          );
        return <BudgetView budget={answer.budget} schoolId={id} />;
      }}
    </AccountingListLayout>
  );
}
