import { useQueryClient } from '@tanstack/react-query';
import { useSearchParams } from 'react-router';
import { Settings } from 'lucide-react';
import { usePageTitle } from '@/core/navigation';
import { DirectionPageFrame } from '@/core/context';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/shared/ui';
import { SETTINGS_SCHOOL_KEYS } from './settings.queries';
import { activeTabCode, orderedTabs } from './settingsTabs';

/** School settings: one tab per subject, the open tab kept in the address (`?tab=`). */
export function SettingsPage() {
  usePageTitle('Parametres');
  const qc = useQueryClient();
  const [params, setParams] = useSearchParams();
  const tabs = orderedTabs();
  const active = activeTabCode(params.get('tab'), tabs);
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
      label="Parametres"
      icon={Settings}
      deniedTitle="Acces refuse"
      onSchoolChange={() => {
        for (const queryKey of SETTINGS_SCHOOL_KEYS) void qc.invalidateQueries({ queryKey });
      }}
    >
      {({ schoolId, school, yearId }) =>
        schoolId && yearId ? (
          <Tabs value={active} onValueChange={choose}>
            <TabsList className="flex-wrap">
              {tabs.map((t) => (
                <TabsTrigger key={t.code} value={t.code}>
                  {t.label}
                </TabsTrigger>
              ))}
            </TabsList>
            {tabs
              .filter((t) => t.code === active)
              .map((t) => (
                <TabsContent key={t.code} value={t.code} className="mt-6">
                  <t.component schoolId={schoolId} school={school} yearId={yearId} />
                </TabsContent>
              ))}
          </Tabs>
        ) : null
      }
    </DirectionPageFrame>
  );
}
