import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { KeyRound, LocateFixed, MapPin, QrCode } from 'lucide-react';
import { toast } from '@/shared/toast';
import { Alert, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label, LoadingBlock, cn, SwitchRow } from '@/shared/ui';
import { sessionControlSettingsQuery, useSaveSessionControlSettings } from './presence.queries';
import { coordinateText, missingPositionWarning, settingsBody, type SettingsForm } from './presenceRules';
import type { SessionControlSettings } from './presence.types';

function formOf(s: SessionControlSettings): SettingsForm {
  return {
    geoDetectionEnabled: s.geoDetectionEnabled,
    geoRadiusMeters: String(s.geoRadiusMeters ?? ''),
    latitude: s.latitude == null ? '' : String(s.latitude),
    longitude: s.longitude == null ? '' : String(s.longitude),
    qrEnabled: s.qrEnabled,
    qrRequiredAtClose: s.qrRequiredAtClose,
  };
}

const GEO_TIMEOUT_MS = 10_000;

/** The position check and the on-site QR code of the school. */
export function PresenceSettingsTab({ schoolId }: { schoolId: string }) {
  const { data: settings, isLoading, error } = useQuery(sessionControlSettingsQuery(schoolId));
  const save = useSaveSessionControlSettings(schoolId);
  const [form, setForm] = useState<SettingsForm | null>(null);
  const [locating, setLocating] = useState(false);

  // The fields are filled from the settings each time they load.
  useEffect(() => {
    if (settings) setForm(formOf(settings));
  }, [settings]);

  if (!form && error) {
    return (
      <Alert variant="error" title="Erreur">
        {error.message || "Vous n'avez pas accès à la configuration de cette école."}
      </Alert>
    );
  }
  if (isLoading || !form) return <LoadingBlock />;
  const set = (patch: Partial<SettingsForm>) => setForm((f) => (f ? { ...f, ...patch } : f));

  const submit = (regenerate: boolean) =>
    save.mutate(settingsBody(form, regenerate), {
      onSuccess: () => toast.success('Paramètres enregistrés'),
      onError: (error) => toast.error(error.message || 'Erreur'),
    });

  const locate = () => {
    const geo = typeof navigator !== 'undefined' ? navigator.geolocation : undefined;
    if (!geo) {
      toast.error("La géolocalisation n'est pas disponible sur cet appareil");
      return;
    }
    setLocating(true);
    geo.getCurrentPosition(
      (position) => {
        setLocating(false);
        set({ latitude: coordinateText(position.coords.latitude), longitude: coordinateText(position.coords.longitude) });
        toast.success("Position de l'établissement renseignée");
      },
      () => {
        setLocating(false);
        toast.error("Impossible d'obtenir la position");
      },
      { enableHighAccuracy: true, timeout: GEO_TIMEOUT_MS, maximumAge: 0 },
    );
  };

  const regenerate = () => {
    if (window.confirm("Régénérer le secret ? L'ancien QR affiché ne sera plus valide.")) submit(true);
  };

  return (
    <div className="space-y-6">
      <Card>
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            <MapPin aria-hidden className="size-5 text-brand" /> Détection de position
          </CardTitle>
          <CardDescription>
            Enregistre la position de l'enseignant au démarrage et à la clôture, et signale (sans bloquer) les séances hors de
            l'établissement.
          </CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <SwitchRow
            id="geo-detection"
            label="Activer la détection de position"
            checked={form.geoDetectionEnabled}
            onCheckedChange={(v) => set({ geoDetectionEnabled: v })}
          />
          <div className="space-y-2">
            <Label>Position de l'établissement</Label>
            <div className="flex flex-wrap gap-2">
              <Input
                aria-label="Latitude"
                placeholder="Latitude"
                inputMode="decimal"
                className="w-44"
                value={form.latitude}
                onChange={(e) => set({ latitude: e.target.value })}
              />
              <Input
                aria-label="Longitude"
                placeholder="Longitude"
                inputMode="decimal"
                className="w-44"
                value={form.longitude}
                onChange={(e) => set({ longitude: e.target.value })}
              />
              <Button type="button" variant="outline" onClick={locate} disabled={locating}>
                <LocateFixed aria-hidden className="size-4" /> Ma position
              </Button>
            </div>
            <p className="text-xs text-slate-500">Ouvrez cette page depuis l'établissement et cliquez « Ma position ».</p>
          </div>
          <div className="space-y-2">
            <Label htmlFor="geo-radius">Rayon autorisé (mètres)</Label>
            <Input
              id="geo-radius"
              type="number"
              min={20}
              max={5000}
              className="w-44"
              value={form.geoRadiusMeters}
              onChange={(e) => set({ geoRadiusMeters: e.target.value })}
            />
          </div>
          {missingPositionWarning(form) && (
            <Alert variant="warning">
              La détection est activée mais l'établissement n'est pas géolocalisé : aucune vérification ne sera effectuée tant
              que la position n'est pas renseignée.
            </Alert>
          )}
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            <QrCode aria-hidden className="size-5 text-brand" /> QR code sur place
          </CardTitle>
          <CardDescription>
            L'enseignant doit scanner le QR code rotatif affiché dans l'établissement pour démarrer le cours. Le code change
            toutes les 30 secondes.
          </CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <SwitchRow id="qr-enabled" label="Exiger le QR au démarrage" checked={form.qrEnabled} onCheckedChange={(v) => set({ qrEnabled: v })} />
          <SwitchRow
            id="qr-close"
            label="Exiger aussi le QR à la clôture"
            checked={form.qrRequiredAtClose}
            disabled={!form.qrEnabled}
            onCheckedChange={(v) => set({ qrRequiredAtClose: v })}
          />
          {form.qrEnabled && settings?.hasQrSecret && (
            <div className="flex flex-wrap items-center justify-between gap-3 rounded-lg border border-slate-200 px-4 py-3">
              <div>
                <p className="flex items-center gap-2 text-sm font-medium text-slate-900">
                  <KeyRound aria-hidden className="size-4" /> Secret du QR
                </p>
                <p className="text-xs text-slate-500">Régénérer invalide immédiatement l'ancien QR affiché.</p>
              </div>
              <Button type="button" variant="outline" onClick={regenerate} disabled={save.isPending}>
                Régénérer
              </Button>
            </div>
          )}
        </CardContent>
      </Card>

      <div className={cn('flex justify-end')}>
        <Button type="button" onClick={() => submit(false)} loading={save.isPending}>
          Enregistrer
        </Button>
      </div>
    </div>
  );
}
