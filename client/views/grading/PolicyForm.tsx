import { useState } from 'react';
import { ArrowLeft, Plus, Trash2 } from 'lucide-react';
import { Badge, Button, Card, CardDescription, CardHeader, CardTitle, Checkbox, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Tooltip } from '@/shared/ui';
import { Field } from '@/shared/form';
import { toast, toastError } from '@/shared/toast';
import { categorySlugFromName, FORMULA_EXAMPLES, FORMULA_WORDS, parseTestSample, toDisplayFormula, toStoredFormula } from './formulaText';
import { useSaveGradingPolicy, useTestFormula } from './gradingPolicies.queries';
import type { AssessmentCategory, FormulaTestAnswer, GradeScale, GradingPolicy, GradingPolicyList } from './grading.types';

const SCALE_FORM_LABELS: Array<[GradeScale, string]> = [
  ['numerical_20', 'Sur 20'],
  ['numerical_10', 'Sur 10'],
  ['competency', 'Par compétences'],
  ['letter', 'Lettres (A-F)'],
];

interface CategoryRow extends AssessmentCategory {
  /** Sample grades typed for the formula test. */
  sample: string;
}

const numberOr = (text: string, fallback: number) => {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : fallback;
};

export interface PolicyFormProps {
  schoolId: string;
  yearId: string;
  list: GradingPolicyList;
  /** The policy being edited; none for a new one. */
  policy?: GradingPolicy;
  onClose: () => void;
}

/** The policy form: name, scale, passing average, categories, formula with its examples and test, levels. */
export function PolicyForm({ schoolId, yearId, list, policy, onClose }: PolicyFormProps) {
  const [name, setName] = useState(policy?.name ?? '');
  const [scale, setScale] = useState<GradeScale>(policy?.gradeScale ?? 'numerical_20');
  const [passing, setPassing] = useState(policy?.passingGrade != null ? String(policy.passingGrade) : '');
  const [categories, setCategories] = useState<CategoryRow[]>(
    (policy?.categories ?? [{ name: 'Interrogation', slug: 'interro', defaultMaxGrade: 20, defaultCoefficient: 1 }]).map((c) => ({ ...c, sample: '' })),
  );
  const [formula, setFormula] = useState(toDisplayFormula(policy?.formula ?? 'AVG(ALL)'));
  const [levels, setLevels] = useState<Set<string>>(new Set(policy?.levels ?? []));
  const [tested, setTested] = useState<FormulaTestAnswer | null>(null);
  const save = useSaveGradingPolicy(schoolId, {
    onSuccess: () => {
      toast.success(policy ? 'Politique mise à jour' : 'Politique créée');
      onClose();
    },
    onError: (error) => toastError(error, "Erreur lors de l'enregistrement"),
  });
  const test = useTestFormula();

  const slugs = categories.map((c) => c.slug.trim()).filter(Boolean);
  const duplicate = new Set(slugs).size !== slugs.length;
  const canSave =
    name.trim() !== '' && formula.trim() !== '' && categories.length > 0 && categories.every((c) => c.name.trim() && c.slug.trim()) && !duplicate;

  const update = (index: number, change: Partial<CategoryRow>) => setCategories((rows) => rows.map((r, i) => (i === index ? { ...r, ...change } : r)));
  const addCategory = () =>
    setCategories((rows) => [...rows, { name: '', slug: '', defaultMaxGrade: scale === 'numerical_10' ? 10 : 20, defaultCoefficient: 1, sample: '' }]);

  // Levels given to another policy stay greyed; this policy's own levels can be unticked and ticked again.
  const ownLevels = new Set(policy?.levels ?? []);
  const elsewhere = new Set(list.assignedLevels.filter((l) => !ownLevels.has(l)));
  const available = new Set(list.availableLevels);

  const runTest = () => {
    const testData: Record<string, number[]> = {};
    for (const c of categories) {
      if (!c.slug.trim() || !c.sample.trim()) continue;
      testData[c.slug.trim()] = parseTestSample(c.sample);
    }
    test.mutate(
      { formula: toStoredFormula(formula), testData, categorySlugs: categories.map((c) => c.slug.trim()) },
      { onSuccess: (answer) => setTested(answer) },
    );
  };

  const submit = () => {
    const passingGrade = passing.trim() === '' ? null : numberOr(passing, 0);
    save.mutate({
      ...(policy?.id ? { id: policy.id } : {}),
      yearId,
      name: name.trim(),
      gradeScale: scale,
      formula: toStoredFormula(formula.trim()),
      passingGrade,
      categories: categories.map((c) => ({
        ...(c.id ? { id: c.id } : {}),
        name: c.name.trim(),
        slug: c.slug.trim(),
        defaultMaxGrade: c.defaultMaxGrade,
        defaultCoefficient: c.defaultCoefficient,
      })),
      levels: [...levels],
    });
  };

  return (
    <Card>
      <CardHeader className="flex flex-row items-start gap-3">
        <Button size="icon-sm" variant="ghost" aria-label="Retour" onClick={onClose}>
          <ArrowLeft aria-hidden />
        </Button>
        <div>
          <CardTitle>{policy ? 'Modifier la politique' : 'Nouvelle politique'}</CardTitle>
          <CardDescription>Definissez l'echelle, les categories, la formule et les niveaux concernes.</CardDescription>
        </div>
      </CardHeader>
      <div className="space-y-6 px-6 pb-6">
        <div className="grid gap-4 md:grid-cols-3">
          <Field id="policy-name" label="Nom" required>
            <Input id="policy-name" value={name} placeholder="Ex: Notation college" onChange={(e) => setName(e.target.value)} />
          </Field>
          <Field id="policy-scale" label="Echelle de notation">
            <Select value={scale} onValueChange={(v) => setScale(v as GradeScale)}>
              <SelectTrigger id="policy-scale">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {SCALE_FORM_LABELS.map(([value, label]) => (
                  <SelectItem key={value} value={value}>
                    {label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </Field>
          <Field id="policy-passing" label="Moyenne de passage">
            <Input id="policy-passing" type="number" step={0.5} value={passing} placeholder={scale === 'numerical_10' ? '5' : '10'} onChange={(e) => setPassing(e.target.value)} />
          </Field>
        </div>

        <section className="space-y-3">
          <div className="flex items-center justify-between">
            <div>
              <h3 className="font-semibold text-slate-900">Categories d'evaluations</h3>
              <p className="text-sm text-slate-500">
                Definissez les types d'evaluations (interrogation, devoir, composition...). L'identifiant sera utilise dans la formule.
              </p>
            </div>
            <Button variant="outline" size="sm" onClick={addCategory}>
              <Plus aria-hidden /> Ajouter
            </Button>
          </div>
          {categories.length === 0 && <p className="text-sm text-slate-500">Aucune categorie definie. Cliquez sur "Ajouter" pour commencer.</p>}
          {categories.map((c, i) => (
            <div key={i} className="grid items-end gap-3 rounded-lg border border-slate-200 p-3 md:grid-cols-[2fr_2fr_1fr_1fr_auto]" data-testid="category-row">
              <Field id={`category-name-${i}`} label="Nom">
                <Input id={`category-name-${i}`} value={c.name} placeholder="Interrogation" onChange={(e) => update(i, { name: e.target.value, slug: categorySlugFromName(e.target.value) })} />
              </Field>
              <Field id={`category-slug-${i}`} label="Identifiant (formule)">
                <Input id={`category-slug-${i}`} value={c.slug} placeholder="interro" onChange={(e) => update(i, { slug: e.target.value })} />
              </Field>
              <Field id={`category-max-${i}`} label="Note max">
                <Input id={`category-max-${i}`} type="number" step={0.5} value={c.defaultMaxGrade} onChange={(e) => update(i, { defaultMaxGrade: numberOr(e.target.value, 0) })} />
              </Field>
              <Field id={`category-coef-${i}`} label="Coeff.">
                <Input
                  id={`category-coef-${i}`}
                  type="number"
                  step={0.5}
                  value={c.defaultCoefficient}
                  onChange={(e) => update(i, { defaultCoefficient: numberOr(e.target.value, 1) || 1 })}
                />
              </Field>
              <Button
                size="icon-sm"
                variant="ghost"
                aria-label="Retirer la categorie"
                disabled={categories.length <= 1}
                onClick={() => setCategories((rows) => rows.filter((_, j) => j !== i))}
              >
                <Trash2 aria-hidden />
              </Button>
            </div>
          ))}
          {duplicate && <p className="text-sm text-amber-700">Les identifiants de categories doivent etre uniques.</p>}
        </section>

        <section className="space-y-3">
          <h3 className="font-semibold text-slate-900">Formule de calcul des moyennes</h3>
          <p className="flex flex-wrap items-center gap-1.5 text-sm text-slate-600">
            Utilisez les identifiants des categories avec les fonctions :
            {FORMULA_WORDS.map(([shown]) => (
              <Badge key={shown} variant="outline">
                {shown === 'TOUT' ? 'TOUT' : `${shown}(slug)`}
              </Badge>
            ))}
          </p>
          <Field id="policy-formula" label="Formule">
            <Input
              id="policy-formula"
              className="font-mono"
              value={formula}
              placeholder="AVG(ALL)"
              onChange={(e) => {
                setFormula(e.target.value);
                setTested(null);
              }}
            />
          </Field>
          <div className="flex flex-wrap items-center gap-2 text-sm">
            <span className="text-slate-600">Exemples de formules :</span>
            {FORMULA_EXAMPLES.map((ex) => (
              <Tooltip
                key={ex.label}
                content={
                  <span className="whitespace-pre-line">
                    {ex.formula}
                    {'\n'}
                    {ex.description}
                  </span>
                }
              >
                <Button
                  variant="outline"
                  size="sm"
                  onClick={() => {
                    setFormula(ex.formula);
                    setTested(null);
                  }}
                >
                  {ex.label}
                </Button>
              </Tooltip>
            ))}
          </div>
          <div className="space-y-3 rounded-lg bg-slate-50 p-4">
            <p className="font-medium text-slate-800">Tester la formule</p>
            <div className="grid gap-3 md:grid-cols-2">
              {categories.map((c, i) =>
                c.slug.trim() ? (
                  <Field key={i} id={`sample-${i}`} label={`${c.name || c.slug} (separees par des virgules)`}>
                    <Input id={`sample-${i}`} value={c.sample} placeholder="12, 15, 8" onChange={(e) => update(i, { sample: e.target.value })} />
                  </Field>
                ) : null,
              )}
            </div>
            <Button variant="secondary" size="sm" disabled={formula.trim() === '' || test.isPending} onClick={runTest}>
              Tester
            </Button>
            {tested && (
              <p className={tested.valid ? 'text-sm text-emerald-700' : 'text-sm text-red-700'} data-testid="formula-test-result">
                {tested.valid ? (
                  <>
                    Formule valide
                    {tested.result != null && <span className="block font-medium">Resultat : {tested.result}</span>}
                  </>
                ) : (
                  tested.errors.join(', ')
                )}
              </p>
            )}
          </div>
        </section>

        {list.availableLevels.length > 0 && (
          <section className="space-y-3">
            <div>
              <h3 className="font-semibold text-slate-900">Niveaux concernes</h3>
              <p className="text-sm text-slate-500">
                Selectionnez les niveaux auxquels cette politique s'applique. Les niveaux deja assignes a une autre politique sont grises.
              </p>
            </div>
            {Object.entries(list.levelsByCycle).map(([cycle, cycleLevels]) => {
              const shown = cycleLevels.filter((l) => available.has(l));
              if (shown.length === 0) return null;
              const selectable = shown.filter((l) => !elsewhere.has(l));
              const all = selectable.length > 0 && selectable.every((l) => levels.has(l));
              const toggleCycle = () =>
                setLevels((current) => {
                  const next = new Set(current);
                  for (const l of selectable) {
                    if (all) next.delete(l);
                    else next.add(l);
                  }
                  return next;
                });
              return (
                <div key={cycle} className="rounded-lg border border-slate-200 p-3">
                  <div className="flex items-center gap-2">
                    <Checkbox id={`cycle-${cycle}`} checked={all} disabled={selectable.length === 0} onCheckedChange={toggleCycle} />
                    <Label htmlFor={`cycle-${cycle}`} className="font-medium">
                      {list.cycleLabels[cycle] ?? cycle}
                    </Label>
                  </div>
                  <div className="mt-2 flex flex-wrap gap-4 pl-6">
                    {shown.map((l) => (
                      <div key={l} className="flex items-center gap-2">
                        <Checkbox
                          id={`level-${l}`}
                          checked={levels.has(l) && !elsewhere.has(l)}
                          disabled={elsewhere.has(l)}
                          onCheckedChange={(checked) =>
                            setLevels((current) => {
                              const next = new Set(current);
                              if (checked === true) next.add(l);
                              else next.delete(l);
                              return next;
                            })
                          }
                        />
                        <Label htmlFor={`level-${l}`} className={elsewhere.has(l) ? 'text-slate-400' : undefined}>
                          {list.levelLabels[l] ?? l}
                        </Label>
                      </div>
                    ))}
                  </div>
                </div>
              );
            })}
            {levels.size > 0 && <p className="text-sm text-slate-600">{levels.size} niveau(x) selectionne(s)</p>}
          </section>
        )}

        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Annuler
          </Button>
          <Button onClick={submit} disabled={!canSave} loading={save.isPending}>
            {policy ? 'Mettre à jour' : 'Enregistrer'}
          </Button>
        </div>
      </div>
    </Card>
  );
}
