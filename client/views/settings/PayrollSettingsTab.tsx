import { useEffect, useState, type FormEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { MoneyInput } from '@/shared/form';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, cn, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Skeletons } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { errorText } from '@/shared/list';
import { payrollSettingsQuery, useSavePayrollSettings } from './teacher-settings.queries';
import { applyToCycle, cycleHeader, payrollBody, payrollFieldErrors, payrollFormOf, payrollFormValid, type LevelsCycle, type PayrollForm } from './teacherSettingsRules';
import type { SettingsTabProps } from './settings.types';

/** Pay settings of the year: default hourly rate per level and the general payroll settings. */
export function PayrollSettingsTab({ schoolId, yearId }: SettingsTabProps) {
  const query = useQuery(payrollSettingsQuery(schoolId, yearId));
  const [form, setForm] = useState<PayrollForm>(() => payrollFormOf(null));
  const [collapsed, setCollapsed] = useState<Set<string>>(new Set());
  useEffect(() => {
    if (!query.data) return;
    setForm(payrollFormOf(query.data.settings));
    // Without settings, only the first cycle starts open.
    setCollapsed(new Set(query.data.settings ? [] : (query.data.levelsStructure ?? []).slice(1).map((c) => c.cycle)));
  }, [query.data]);
  const save = useSavePayrollSettings(schoolId, yearId, {
    onSuccess: () => toast.success('Parametres de remuneration enregistres'),
    onError: (failure) => toast.error(errorText(failure, "Une erreur s'est produite")),
  });

  if (!query.data)
    return (
      <div className="space-y-4" aria-busy>
        <Skeletons count={3} className="h-32 rounded-xl bg-slate-100" />
      </div>
    );

  const errors = payrollFieldErrors(form);
  const set = (change: Partial<PayrollForm>) => setForm((f) => ({ ...f, ...change }));
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!payrollFormValid(form) || save.isPending) return;
    save.mutate(payrollBody(yearId, form));
  };
  const invalid = (bad: boolean) => (bad ? 'border-red-500 focus-visible:ring-red-200' : undefined);

  return (
    <form onSubmit={submit} noValidate className="space-y-6">
      <Card>
        <CardHeader>
          <CardTitle>Taux horaires par defaut</CardTitle>
          <CardDescription>
            Definissez le taux horaire par defaut pour chaque niveau. Ce taux pourra etre ajuste individuellement lors de l'affectation d'un enseignant.
          </CardDescription>
        </CardHeader>
        <CardContent className="space-y-3">
          {(query.data.levelsStructure ?? []).map((cycle) => (
            <CycleBlock
              key={cycle.cycle}
              cycle={cycle}
              rates={form.rates}
              invalidLevels={errors.rates}
              open={!collapsed.has(cycle.cycle)}
              onToggle={() => {
                const next = new Set(collapsed);
                if (next.has(cycle.cycle)) next.delete(cycle.cycle);
                else next.add(cycle.cycle);
                setCollapsed(next);
              }}
              onRates={(rates) => set({ rates })}
            />
          ))}
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Parametres generaux</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-5 md:grid-cols-2">
          <div>
            <Label htmlFor="payroll-coefficient">Coefficient seances supplementaires</Label>
            <Input
              id="payroll-coefficient"
              type="number"
              min={1}
              step={0.1}
              placeholder="1.5"
              aria-invalid={errors.coefficient || undefined}
              className={invalid(errors.coefficient)}
              value={form.extraSessionCoefficient}
              onChange={(e) => set({ extraSessionCoefficient: e.target.value })}
            />
            <p className="mt-1 text-xs text-slate-500">Multiplicateur applique au taux horaire pour les seances supplementaires (ex: 1.5 = +50%)</p>
          </div>
          <div>
            <Label htmlFor="payroll-day">Jour de generation des etats de paiement</Label>
            <Input
              id="payroll-day"
              type="number"
              min={1}
              max={28}
              placeholder="25"
              aria-invalid={errors.day || undefined}
              className={invalid(errors.day)}
              value={form.payrollGenerationDay}
              onChange={(e) => set({ payrollGenerationDay: e.target.value })}
            />
            <p className="mt-1 text-xs text-slate-500">Jour du mois ou les etats de paiement seront generes automatiquement (1-28)</p>
          </div>
          <div>
            <Label htmlFor="payroll-period">Periode de calcul</Label>
            <Select value={form.calculationPeriod} onValueChange={(v) => set({ calculationPeriod: v as PayrollForm['calculationPeriod'] })}>
              <SelectTrigger id="payroll-period" aria-label="Periode de calcul">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="monthly">Mensuelle</SelectItem>
                <SelectItem value="bimonthly">Bimensuelle</SelectItem>
              </SelectContent>
            </Select>
            <p className="mt-1 text-xs text-slate-500">Determine comment les heures sont agregees pour le bulletin de paie</p>
          </div>
          <div>
            <Label htmlFor="payroll-tax">Taux de retenue fiscale (%)</Label>
            <Input
              id="payroll-tax"
              type="number"
              min={0}
              max={100}
              step={0.01}
              placeholder="Ex: 5.25"
              aria-invalid={errors.tax || undefined}
              className={invalid(errors.tax)}
              value={form.taxRate}
              onChange={(e) => set({ taxRate: e.target.value })}
            />
            <p className="mt-1 text-xs text-slate-500">
              Pourcentage preleve sur les salaires au titre de l'impot. Certains enseignants pourront etre exemptes individuellement lors de la generation de l'etat.
            </p>
          </div>
        </CardContent>
      </Card>
      <div className="flex items-center justify-end gap-3">
        <Button type="submit" loading={save.isPending} disabled={save.isPending}>
          Enregistrer
        </Button>
      </div>
    </form>
  );
}

interface CycleProps {
  cycle: LevelsCycle;
  rates: Record<string, string>;
  invalidLevels: string[];
  open: boolean;
  onToggle: () => void;
  onRates: (rates: Record<string, string>) => void;
}

function CycleBlock({ cycle, rates, invalidLevels, open, onToggle, onRates }: CycleProps) {
  const [all, setAll] = useState('');
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <div className="rounded-lg border border-slate-200">
      <button type="button" aria-expanded={open} onClick={onToggle} className="flex w-full cursor-pointer items-center gap-2 px-4 py-3 text-left hover:bg-slate-50">
        <Chevron aria-hidden className="size-4 text-slate-500" />
        <span className="font-semibold text-slate-900">{cycle.cycleLabel}</span>
        <span className="text-sm text-slate-500">{cycleHeader(cycle, rates)}</span>
      </button>
      {open && (
        <div className="space-y-3 border-t border-slate-100 px-4 py-3">
          <div className="flex flex-wrap items-center gap-2 rounded-md bg-slate-50 px-3 py-2 text-sm">
            <span className="font-medium text-slate-700">Appliquer a tous :</span>
            <MoneyInput
              aria-label={`Appliquer a tous : ${cycle.cycleLabel}`}
              placeholder="Taux XOF"
              className="h-8 w-32 bg-white"
              value={all}
              onValueChange={setAll}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  onRates(applyToCycle(rates, cycle, all));
                }
              }}
            />
            <span className="text-xs text-slate-500">(Entree pour appliquer)</span>
          </div>
          <div className="grid gap-2 md:grid-cols-2">
            {cycle.levels.map((l) => (
              <div key={l.level} className="flex items-center gap-3">
                <label htmlFor={`rate-${l.level}`} className="w-32 shrink-0 text-sm text-slate-700">
                  {l.label}
                </label>
                <MoneyInput
                  id={`rate-${l.level}`}
                  placeholder="0"
                  className={cn('h-9', invalidLevels.includes(l.level) && 'border-red-500')}
                  aria-invalid={invalidLevels.includes(l.level) || undefined}
                  value={rates[l.level] ?? ''}
                  onValueChange={(typed) => onRates({ ...rates, [l.level]: typed })}
                />
                <span className="shrink-0 text-xs text-slate-500">XOF/h</span>
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
