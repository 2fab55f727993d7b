import { useEffect, useState } from 'react';
import { apiBaseUrl } from '@/core/api';
import { Button } from '@/shared/ui';
import { checkForUpdate, downloadAndInstall, restartApplication, type FoundUpdate } from './updater';

/** How long after the interface starts the one check of this run is made. */
export const UPDATE_CHECK_DELAY_MS = 3000;

type Phase = 'offer' | 'progress' | 'installed';

/**
 * The update panel at the bottom right: the offer, then the download with its progress, then the
 * restart into the new version. "Plus tard" hides it until the next start.
 */
export function UpdatePrompt() {
  const [found, setFound] = useState<FoundUpdate | null>(null);
  const [phase, setPhase] = useState<Phase>('offer');
  const [failed, setFailed] = useState(false);
  const [percent, setPercent] = useState(0);

  useEffect(() => {
    let active = true;
    const timer = setTimeout(() => {
      void checkForUpdate().then((update) => {
        if (active && update) setFound(update);
      });
    }, UPDATE_CHECK_DELAY_MS);
    return () => {
      active = false;
      clearTimeout(timer);
    };
  }, []);

  if (!found) return null;
  const { offer, canSelfUpdate } = found;

  const restart = async () => {
    try {
      await restartApplication();
    } catch (error) {
      // Installed, but not restarted: installing again would not help; a manual restart does.
      console.error('Erreur de mise à jour :', error);
      setPhase('installed');
    }
  };

  const install = async () => {
    setFailed(false);
    setPercent(0);
    setPhase('progress');
    try {
      await downloadAndInstall(offer, (progress) => setPercent(progress.percent));
    } catch (error) {
      console.error('Erreur de mise à jour :', error);
      setFailed(true);
      setPhase('offer');
      return;
    }
    await restart();
  };

  return (
    <section
      aria-label="Mise à jour de Norbela"
      data-testid="update-prompt"
      className="fixed right-4 bottom-4 z-[2147483000] w-[400px] rounded-xl border border-slate-200 bg-white p-5 shadow-2xl"
    >
      {phase === 'progress' ? (
        <div>
          <h2 className="text-base font-semibold text-slate-900">Mise à jour de Norbela</h2>
          <p className="mt-1 text-sm text-slate-600">Téléchargement de la version {offer.version}…</p>
          <div className="mt-3 flex items-center gap-3">
            <div
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={percent}
              className="h-2 flex-1 overflow-hidden rounded-full bg-slate-200"
            >
              <div className="h-full rounded-full bg-brand transition-[width]" style={{ width: `${percent}%` }} />
            </div>
            <span className="w-12 text-right text-sm font-medium text-slate-700 tabular-nums">{percent} %</span>
          </div>
          <p className="mt-3 text-xs text-slate-500">Ne fermez pas l'application pendant l'installation.</p>
        </div>
      ) : phase === 'installed' ? (
        <div>
          <h2 className="text-base font-semibold text-slate-900">Mise à jour installée</h2>
          <p className="mt-1 text-sm text-slate-600">
            Norbela {offer.version} est installée, mais l'application n'a pas pu redémarrer. Fermez puis rouvrez
            Norbela pour utiliser la nouvelle version.
          </p>
          <div className="mt-4 flex justify-end gap-2">
            <Button variant="outline" size="sm" onClick={() => setFound(null)}>
              Plus tard
            </Button>
            <Button size="sm" onClick={() => void restart()}>
              Redémarrer
            </Button>
          </div>
        </div>
      ) : (
        <div className="flex gap-4">
          <span aria-hidden className="flex size-10 shrink-0 items-center justify-center rounded-full bg-brand-50 text-xl text-brand">
            ↻
          </span>
          <div className="min-w-0 flex-1">
            <h2 className="text-base font-semibold text-slate-900">Nouvelle version disponible</h2>
            <p className="mt-1 text-sm text-slate-600">
              {`Norbela ${offer.version} est disponible. Vous pouvez l'installer maintenant ou continuer à utiliser la version actuelle.`}
            </p>
            {failed && (
              <p role="alert" className="mt-2 text-sm font-medium text-red-600">
                La mise à jour n'a pas pu être installée. Vérifiez votre connexion, puis réessayez.
              </p>
            )}
            {!canSelfUpdate && (
              <p className="mt-2 text-sm text-slate-600">
                Cette installation ne peut pas se mettre à jour elle-même.{' '}
                <a className="font-medium text-brand underline" href={`${apiBaseUrl()}/telechargements`} target="_blank" rel="noreferrer">
                  Télécharger la nouvelle version
                </a>
              </p>
            )}
            <div className="mt-4 flex justify-end gap-2">
              <Button variant="outline" size="sm" onClick={() => setFound(null)}>
                Plus tard
              </Button>
              {canSelfUpdate && (
                <Button size="sm" onClick={() => void install()}>
                  {failed ? 'Réessayer' : 'Mettre à jour'}
                </Button>
              )}
            </div>
          </div>
        </div>
      )}
    </section>
  );
}
