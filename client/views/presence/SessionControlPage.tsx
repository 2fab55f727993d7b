import { useQueryClient } from '@tanstack/react-query';
import { useSearchParams } from 'react-router';
import { QrCode } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame } from '@/core/context';
import { isDirector } from '@/core/session/roles';
import { Alert, Tabs, TabsContent, TabsList, TabsTrigger } from '@/shared/ui';
import { FlaggedSessionsTab } from './FlaggedSessionsTab';
import { PresenceSettingsTab } from './PresenceSettingsTab';
import { QrDevicesTab } from './QrDevicesTab';
import { QrDisplayCard } from './QrDisplayCard';
import { PRESENCE_SCHOOL_KEYS } from './presence.queries';
import { SESSION_CONTROL_TABS, activeSessionControlTab, type SessionControlTab } from './presenceRules';

const DENIED_TEXT = "Vous n'avez pas accès à la configuration de cette école.";

function TabBody({ tab, schoolId }: { tab: SessionControlTab; schoolId: string }) {
  switch (tab) {
    case 'settings':
      return <PresenceSettingsTab schoolId={schoolId} />;
    case 'qr':
      return (
        <div className="mx-auto max-w-lg">
          <QrDisplayCard schoolId={schoolId} />
        </div>
      );
    case 'devices':
      return <QrDevicesTab schoolId={schoolId} />;
    case 'flagged':
      return <FlaggedSessionsTab schoolId={schoolId} />;
  }
}

/** Presence control: the checks' settings, the live code, the authorised screens and the flagged sessions. */
export function SessionControlPage() {
  usePageTitle('Contrôle de présence');
  const qc = useQueryClient();
  const [params, setParams] = useSearchParams();
  const active = activeSessionControlTab(params.get('tab'));
  const choose = (code: string) =>
    setParams(
      (current) => {
        const next = new URLSearchParams(current);
        next.set('tab', code);
        return next;
      },
      { replace: true },
    );

  return (
    <DirectionPageFrame
      label="Contrôle de présence"
      icon={QrCode}
      withYear={false}
      deniedText={DENIED_TEXT}
      onSchoolChange={() => {
        for (const key of PRESENCE_SCHOOL_KEYS) void qc.invalidateQueries({ queryKey: [key] });
      }}
    >
      {({ schoolId, dashboard }) =>
        !isDirector(dashboard.membership?.roles ?? []) ? (
          // The menu shows the view to the direction only; the server refuses the others anyway.
          <Alert variant="error" title="Accès refusé">
            {DENIED_TEXT}
          </Alert>
        ) : (
          <div className="space-y-4">
            <p className="text-sm text-slate-600">Vérifiez que les enseignants démarrent leurs cours sur place.</p>
            <Tabs value={active} onValueChange={choose}>
              <TabsList className="flex-wrap">
                {SESSION_CONTROL_TABS.map((t) => (
                  <TabsTrigger key={t.code} value={t.code}>
                    {t.label}
                  </TabsTrigger>
                ))}
              </TabsList>
              <TabsContent value={active} className="mt-6">
                <TabBody tab={active} schoolId={schoolId} />
              </TabsContent>
            </Tabs>
          </div>
        )
      }
    </DirectionPageFrame>
  );
}

export default SessionControlPage;
