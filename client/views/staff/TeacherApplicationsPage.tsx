import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ClipboardList } from 'lucide-react';
import { DirectionPageFrame } from '@/core/context';
import { usePageTitle } from '@/core/navigation';
import { applicationKeys } from './teacher-applications.queries';
import { ApplicationsList } from './ApplicationsList';
import { ApplicationDetail } from './ApplicationDetail';

/** Applications filed through the school's online recruitment: list, detail, approval and rejection. */
export function TeacherApplicationsPage() {
  usePageTitle('Candidatures');
  const queryClient = useQueryClient();
  const [openId, setOpenId] = useState<string | null>(null);
  return (
    <DirectionPageFrame
      label="Candidatures"
      icon={ClipboardList}
      deniedTitle="Erreur"
      deniedText="Impossible de charger les données. Veuillez réessayer."
      onSchoolChange={(schoolId) => {
        setOpenId(null);
        void queryClient.invalidateQueries({ queryKey: applicationKeys.all(schoolId) });
      }}
    >
      {({ schoolId, yearId }) =>
        openId ? (
          <ApplicationDetail
            schoolId={schoolId}
            applicationId={openId}
            onBack={() => {
              setOpenId(null);
              void queryClient.invalidateQueries({ queryKey: applicationKeys.all(schoolId) });
            }}
          />
        ) : (
          <ApplicationsList schoolId={schoolId} yearId={yearId} onOpen={setOpenId} />
        )
      }
    </DirectionPageFrame>
  );
}
