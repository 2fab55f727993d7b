import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Building, ChevronDown, TriangleAlert } from 'lucide-react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, cn, Input, Label, Skeletons, Switch } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { paymentProvidersQuery, useSavePaymentProvider } from '../settings.queries';
import { switchSavesAtOnce, toggleExpanded, visibleProviders } from '../providerRules';
import type { PaymentProvider } from '../settings.types';

export function ProvidersCard({ schoolId }: { schoolId: string }) {
  const query = useQuery(paymentProvidersQuery(schoolId));
  const [expanded, setExpanded] = useState<string | null>(null);
  const providers = visibleProviders(query.data?.providers);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Aggrégateurs de paiement</CardTitle>
        <CardDescription>Activez et configurez les moyens de paiement disponibles pour les parents.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        {query.isLoading
          ? <Skeletons count={3} className="h-16 rounded-xl bg-slate-100" />
          : providers.map((p) => (
              <ProviderCard key={p.provider} schoolId={schoolId} provider={p} expanded={expanded === p.provider} onToggle={() => setExpanded((c) => toggleExpanded(c, p.provider))} />
            ))}
      </CardContent>
    </Card>
  );
}

function ProviderCard({ schoolId, provider, expanded, onToggle }: { schoolId: string; provider: PaymentProvider; expanded: boolean; onToggle: () => void }) {
  const saveProvider = useSavePaymentProvider(schoolId);
  // Local copies, taken once while the view is open.
  const [enabled, setEnabled] = useState(provider.enabled);
  const [sandbox, setSandbox] = useState(provider.sandbox);
  const [config, setConfig] = useState<Record<string, string>>(() => ({ ...(provider.config ?? {}) }));
  const [saving, setSaving] = useState(false);
  const fields = Object.entries(provider.configFields ?? {});

  const flip = async (on: boolean) => {
    setEnabled(on);
    if (!switchSavesAtOnce(provider)) return;
    try {
      await saveProvider.mutateAsync({ provider: provider.provider, enabled: on, config, sandbox });
    } catch (error) {
      // A refused change does not stay shown as done.
      setEnabled(!on);
      toastError(error, 'Erreur lors de la sauvegarde');
    }
  };

  const save = async () => {
    setSaving(true);
    try {
      await saveProvider.mutateAsync({ provider: provider.provider, enabled, config, sandbox });
      toast.success(`${provider.label} mis a jour`);
    } catch (error) {
      toastError(error, 'Erreur lors de la sauvegarde');
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className={cn('rounded-xl border transition-colors', expanded ? 'border-brand-600/40 bg-brand-50/30' : 'border-slate-200')}>
      <div className="flex items-center gap-3 px-4 py-3">
        <button type="button" className="flex min-w-0 flex-1 items-center gap-3 text-left" onClick={fields.length ? onToggle : undefined} aria-expanded={fields.length ? expanded : undefined}>
          <span className="flex size-10 shrink-0 items-center justify-center rounded-lg bg-brand-orange-50 text-brand-orange-600">
            <Building aria-hidden className="size-5" />
          </span>
          <span className="min-w-0">
            <span className="block font-semibold text-slate-900">{provider.label}</span>
            <span className="block truncate text-sm text-slate-500">{provider.description}</span>
          </span>
        </button>
        <Switch aria-label={`Activer ${provider.label}`} checked={enabled} onCheckedChange={(on) => void flip(on)} />
        {fields.length > 0 && (
          <Button size="icon-sm" variant="ghost" aria-label={expanded ? 'Replier' : 'Déplier'} onClick={onToggle}>
            <ChevronDown aria-hidden className={cn('size-4 transition-transform', expanded && 'rotate-180')} />
          </Button>
        )}
      </div>
      {expanded && fields.length > 0 && (
        <div className="space-y-4 border-t border-slate-200 px-4 py-4">
          <div className="flex items-center gap-3">
            <Switch id={`sandbox-${provider.provider}`} checked={sandbox} onCheckedChange={setSandbox} />
            <label htmlFor={`sandbox-${provider.provider}`} className="text-sm font-medium text-slate-800">
              Mode test (sandbox)
            </label>
          </div>
          {sandbox && (
            <p className="flex items-center gap-2 rounded-lg bg-amber-50 px-3 py-2 text-sm text-amber-800">
              <TriangleAlert aria-hidden className="size-4" />
              Mode test active — aucun paiement reel ne sera effectue.
            </p>
          )}
          <div className="grid gap-4 sm:grid-cols-2">
            {fields.map(([key, field]) => (
              <div key={key} className="space-y-1.5">
                <Label htmlFor={`cfg-${provider.provider}-${key}`}>
                  {field.label}
                  {field.required && <span className="ml-0.5 text-red-600">*</span>}
                </Label>
                <Input
                  id={`cfg-${provider.provider}-${key}`}
                  type={field.type === 'password' ? 'password' : 'text'}
                  autoComplete="off"
                  placeholder={field.placeholder}
                  value={config[key] ?? ''}
                  onChange={(e) => setConfig((c) => ({ ...c, [key]: e.target.value }))}
                />
              </div>
            ))}
          </div>
          <div className="flex justify-end">
            <Button loading={saving} onClick={save}>
              Enregistrer
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}

