import { useEffect, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { Settings2 } from 'lucide-react';
import { documentTitleFor, usePageTitle, useWorkspace } from '@/core/navigation';
import { DirectionPageFrame } from '@/core/context';
import { Alert, Tabs, TabsContent, TabsList, TabsTrigger } from '@/shared/ui';
import { ImportWorkflow } from '@/views/imports';
import { ClassroomsStep } from './ClassroomsStep';
import { onboardingKeys } from './onboarding.queries';
import { allowedSteps, firstStep, type OnboardingStep } from './onboardingRules';

function StepBody({ step, schoolId }: { step: OnboardingStep; schoolId: string }) {
  switch (step) {
    case 'classrooms':
      return <ClassroomsStep schoolId={schoolId} />;
    case 'import':
      return <ImportWorkflow key={`students-${schoolId}`} kind="students" schoolId={schoolId} />;
    case 'teachers':
      return <ImportWorkflow key={`teachers-${schoolId}`} kind="teachers" schoolId={schoolId} />;
    case 'fees':
      return <ImportWorkflow key={`fees-${schoolId}`} kind="fees" schoolId={schoolId} />;
  }
}

function Steps({ roles, initial, schoolId }: { roles: readonly string[]; initial: OnboardingStep; schoolId: string }) {
  const steps = allowedSteps(roles);
  const [chosen, setChosen] = useState<OnboardingStep | undefined>(undefined);
  const active = chosen && steps.some((s) => s.code === chosen) ? chosen : firstStep(roles, initial);
  if (!active) return null;
  return (
    <Tabs value={active} onValueChange={(v) => setChosen(v as OnboardingStep)}>
      <TabsList className="flex-wrap">
        {steps.map((s) => (
          <TabsTrigger key={s.code} value={s.code}>
            {s.label}
          </TabsTrigger>
        ))}
      </TabsList>
      {/* Only the open step exists: leaving a tab discards what was entered in it. */}
      <TabsContent value={active} className="mt-6">
        <StepBody step={active} schoolId={schoolId} />
      </TabsContent>
    </Tabs>
  );
}

export interface ConfigurationImportViewProps {
  initialStep: OnboardingStep;
  /** Title of the page's header. */
  headerTitle: string;
  /** Title of the window, when it differs from the header's. */
  documentTitle: string;
}

/** "Configuration & import": classes in bulk, then the student, teacher and fee imports, as tabs. */
export function ConfigurationImportView({ initialStep, headerTitle, documentTitle }: ConfigurationImportViewProps) {
  usePageTitle(headerTitle);
  const workspace = useWorkspace();
  useEffect(() => {
    // Declared after the header's title, so the window's title set here is the last one.
    const previous = document.title;
    document.title = documentTitleFor(documentTitle, workspace);
    return () => {
      document.title = previous;
    };
  }, [documentTitle, workspace]);
  const qc = useQueryClient();
  return (
    <DirectionPageFrame label="Configuration & import" icon={Settings2} withYear={false} onSchoolChange={(id) => void qc.invalidateQueries({ queryKey: onboardingKeys.classrooms(id) })}>
      {({ schoolId, dashboard }) => {
        const roles = dashboard.membership?.roles ?? [];
        if (allowedSteps(roles).length === 0)
          return (
            <Alert variant="error" title="Accès refusé">
              Vous n'avez pas accès à cet écran pour cette école.
            </Alert>
          );
        return <Steps key={schoolId} roles={roles} initial={initialStep} schoolId={schoolId} />;
      }}
    </DirectionPageFrame>
  );
}
