import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Eye, EyeOff } from 'lucide-react';
import { errorText } from '@/shared/list';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label, Spinner, SwitchRow } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { sygmefSettingsQuery, useSaveSygmefSettings } from './payroll.queries';
import { sygmefBody } from './sygmefRules';

const FIELDS = [
  { key: 'billingAddress', label: 'Localisation', placeholder: 'Ex : Rue 1234, maison 12' },
  { key: 'billingQuartier', label: 'Quartier', placeholder: 'Ex : Akpakpa' },
  { key: 'billingDomicile', label: 'Type de domicile', placeholder: 'Ex : Maison individuelle' },
  { key: 'billingVille', label: 'Ville', placeholder: 'Ex : Cotonou' },
] as const;

/** The teacher's settings for standardised electronic invoices (profile of the teacher workspace). */
export function SygmefSettingsCard() {
  const query = useQuery(sygmefSettingsQuery());
  const save = useSaveSygmefSettings();
  const [enabled, setEnabled] = useState(false);
  const [form, setForm] = useState<Record<string, string>>({});
  const [shown, setShown] = useState(false);
  const s = query.data;
  useEffect(() => {
    if (!s) return;
    setEnabled(s.sygmefEnabled);
    setForm((f) => ({
      token: f.token ?? '',
      ifu: s.ifu ?? '',
      rccm: s.rccm ?? '',
      sygmefNim: s.sygmefNim ?? '',
      billingAddress: s.billingAddress ?? '',
      billingQuartier: s.billingQuartier ?? '',
      billingDomicile: s.billingDomicile ?? '',
      billingVille: s.billingVille ?? '',
    }));
  }, [s]);
  const set = (key: string, value: string) => setForm({ ...form, [key]: value });
  if (query.isLoading || !s)
    return (
      <Card>
        <CardContent className="flex items-center gap-2 py-6 text-sm text-slate-500">
          <Spinner /> Chargement...
        </CardContent>
      </Card>
    );
  const ifuStored = !!s.ifu;
  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div>
          <CardTitle>Facturation normalisée (SYGMEF)</CardTitle>
          <CardDescription>
            Configurez vos paramètres SYGMEF pour générer automatiquement des factures normalisées depuis la plateforme. Si cette option n'est pas activée, vous
            devrez générer vos factures sur la plateforme SYGMEF puis les importer manuellement.
          </CardDescription>
        </div>
        <Badge variant={s.isSygmefReady ? 'success' : 'warning'}>{s.isSygmefReady ? 'Prêt' : 'Non configuré'}</Badge>
      </CardHeader>
      <CardContent className="space-y-4">
        <SwitchRow
          id="sygmef-enabled"
          label="Activer la génération depuis la plateforme"
          hint="Permet de générer les factures normalisées directement"
          checked={enabled}
          onCheckedChange={setEnabled}
        />
        <div className="space-y-1.5">
          <Label htmlFor="sygmef-token">
            Token SYGMEF {!s.hasToken && <span className="text-red-600">*</span>}
          </Label>
          <div className="flex gap-2">
            <Input
              id="sygmef-token"
              type={shown ? 'text' : 'password'}
              autoComplete="off"
              value={form.token ?? ''}
              onChange={(e) => set('token', e.target.value)}
              placeholder={s.hasToken ? 'Laisser vide pour conserver le token actuel' : 'Collez votre token SYGMEF ici'}
            />
            <Button type="button" variant="outline" size="icon" aria-label={shown ? 'Masquer' : 'Afficher'} onClick={() => setShown(!shown)}>
              {shown ? <EyeOff className="size-4" /> : <Eye className="size-4" />}
            </Button>
          </div>
          {s.hasToken && <p className="text-xs text-slate-500">Un token est déjà enregistré. Laissez vide pour le conserver.</p>}
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="sygmef-ifu">IFU {!ifuStored && <span className="text-red-600">*</span>}</Label>
          <Input id="sygmef-ifu" maxLength={13} value={form.ifu ?? ''} readOnly={ifuStored} disabled={ifuStored} onChange={(e) => set('ifu', e.target.value)} placeholder="Votre IFU (13 caractères)" />
          {ifuStored && <p className="text-xs text-slate-500">L'IFU est déjà enregistré et n'est plus modifiable ici. Contactez la direction de votre école en cas d'erreur.</p>}
          {s.ifuIsCommercial !== null && <p className="text-xs text-slate-600">{s.ifuIsCommercial ? 'IFU commercial (professionnel)' : 'IFU non commercial (particulier)'}</p>}
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="sygmef-rccm">
            RCCM <span className="text-slate-400">(facultatif)</span>
          </Label>
          <Input id="sygmef-rccm" value={form.rccm ?? ''} onChange={(e) => set('rccm', e.target.value)} placeholder="Ex : RB/COT/24 A 12345" />
        </div>
        <h4 className="text-sm font-semibold text-slate-800">Adresse de facturation</h4>
        <div className="grid gap-3 sm:grid-cols-2">
          {FIELDS.map((f) => (
            <div key={f.key} className="space-y-1.5">
              <Label htmlFor={`sygmef-${f.key}`}>{f.label}</Label>
              <Input id={`sygmef-${f.key}`} value={form[f.key] ?? ''} onChange={(e) => set(f.key, e.target.value)} placeholder={f.placeholder} />
            </div>
          ))}
        </div>
        <Button
          loading={save.isPending}
          onClick={async () => {
            try {
              await save.mutateAsync(sygmefBody(form, enabled, ifuStored));
              toast.success('Paramètres SYGMEF mis à jour');
              setForm((f) => ({ ...f, token: '' }));
            } catch (e) {
              toast.error(errorText(e, 'Erreur lors de la sauvegarde'));
            }
          }}
        >
          {save.isPending ? 'Enregistrement...' : 'Enregistrer les paramètres'}
        </Button>
      </CardContent>
    </Card>
  );
}
