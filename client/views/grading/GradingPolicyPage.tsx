import { useEffect, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Calculator, Pencil, Plus, Trash2 } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame } from '@/core/context';
import { Badge, Button, Card, CardDescription, CardHeader, CardTitle, Skeletons } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { toDisplayFormula } from './formulaText';
import { gradingPoliciesQuery, gradingPolicyKeys, useDeleteGradingPolicy } from './gradingPolicies.queries';
import { PolicyForm } from './PolicyForm';
import type { GradeScale, GradingPolicy, GradingPolicyList } from './grading.types';

/** The scale as the list of policies names it. */
export const SCALE_LIST_LABELS: Record<GradeScale, string> = {
  numerical_20: 'Sur 20',
  numerical_10: 'Sur 10',
  competency: 'Par competences',
  letter: 'Lettres (A-F)',
};

export function GradingPolicyPage() {
  usePageTitle('Notation');
  const qc = useQueryClient();
  return (
    <DirectionPageFrame
      label="Politique de notation"
      icon={Calculator}
      deniedTitle="Acces refuse"
      deniedText="Vous n'avez pas acces a cette page."
      onSchoolChange={() => void qc.invalidateQueries({ queryKey: gradingPolicyKeys.all })}
    >
      {({ schoolId, yearId }) => <PolicyList key={`${schoolId}-${yearId ?? ''}`} schoolId={schoolId} yearId={yearId} />}
    </DirectionPageFrame>
  );
}

function PolicyList({ schoolId, yearId }: { schoolId: string; yearId: string | undefined }) {
  const query = useQuery(gradingPoliciesQuery(schoolId, yearId));
  const [editing, setEditing] = useState<GradingPolicy | 'new' | null>(null);
  const remove = useDeleteGradingPolicy(schoolId, {
    onSuccess: () => void toast.success('Politique supprimee'),
    onError: (error) => toastError(error, 'Erreur lors de la suppression'),
  });
  // A change of year or school closes an open form (the list is keyed by both).
  useEffect(() => setEditing(null), [yearId]);

  const list = query.data;
  if (editing && list && yearId)
    return <PolicyForm schoolId={schoolId} yearId={yearId} list={list} policy={editing === 'new' ? undefined : editing} onClose={() => setEditing(null)} />;

  const policies = list?.policies ?? [];
  const ask = (p: GradingPolicy) => {
    if (p.id && window.confirm(`Supprimer la politique "${p.name}" ?`)) remove.mutate(p.id);
  };
  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div>
          <CardTitle>Politiques de notation</CardTitle>
          <CardDescription>
            {policies.length === 0 ? 'Aucune politique definie pour cette annee.' : `${policies.length} politique(s) definie(s)`}
          </CardDescription>
        </div>
        <Button onClick={() => setEditing('new')} disabled={!list || !yearId}>
          <Plus aria-hidden /> Nouvelle politique
        </Button>
      </CardHeader>
      <div className="space-y-3 px-6 pb-6">
        {query.isLoading ? (
          <Skeletons count={3} className="block h-24 rounded-lg" />
        ) : policies.length === 0 ? (
          <div className="rounded-lg border border-dashed border-slate-300 p-8 text-center">
            <p className="font-medium text-slate-800">Aucune politique de notation definie.</p>
            <p className="text-sm text-slate-500">Creez une politique pour definir comment les moyennes sont calculees.</p>
          </div>
        ) : (
          policies.map((p) => <PolicyCard key={p.id} policy={p} list={list!} onEdit={() => setEditing(p)} onDelete={() => ask(p)} />)
        )}
      </div>
    </Card>
  );
}

function PolicyCard({ policy, list, onEdit, onDelete }: { policy: GradingPolicy; list: GradingPolicyList; onEdit: () => void; onDelete: () => void }) {
  return (
    <div className="rounded-lg border border-slate-200 p-4" data-testid="grading-policy">
      <div className="flex items-start justify-between gap-3">
        <div className="space-y-1">
          <p className="font-semibold text-slate-900">{policy.name}</p>
          <p className="text-sm text-slate-600">
            {SCALE_LIST_LABELS[policy.gradeScale] ?? policy.gradeScale}
            {policy.passingGrade != null && <> · Moyenne: {policy.passingGrade}</>}
          </p>
          <code className="block rounded bg-slate-50 px-2 py-1 text-sm text-slate-800">{toDisplayFormula(policy.formula)}</code>
        </div>
        <div className="flex gap-1">
          <Button size="icon-sm" variant="ghost" aria-label={`Modifier ${policy.name}`} onClick={onEdit}>
            <Pencil aria-hidden />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${policy.name}`} className="text-red-600 hover:bg-red-50" onClick={onDelete}>
            <Trash2 aria-hidden />
          </Button>
        </div>
      </div>
      <div className="mt-2 flex flex-wrap gap-1.5">
        {policy.categories.map((c) => (
          <Badge key={c.id ?? c.slug} variant="info">
            {c.name} ({c.slug})
          </Badge>
        ))}
      </div>
      <div className="mt-2 flex flex-wrap gap-1.5">
        {policy.levels.length === 0 ? (
          <span className="text-xs text-slate-500">Aucun niveau assigne</span>
        ) : (
          policy.levels.map((l) => (
            <Badge key={l} variant="muted">
              {list.levelLabels[l] ?? l}
            </Badge>
          ))
        )}
      </div>
    </div>
  );
}

export default GradingPolicyPage;
