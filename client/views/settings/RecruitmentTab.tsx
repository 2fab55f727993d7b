import { PublicLinkCard, publicLinkUrl } from '@/shared/PublicLinkCard';
import { RecruitmentSettingsCard } from './RecruitmentSettingsCard';
import { TeacherRequiredDocumentsCard } from './TeacherRequiredDocumentsCard';
import type { SettingsTabProps } from './settings.types';

/** Online recruitment of teachers: the public link, the recruitment window and the documents asked. */
export function RecruitmentTab({ schoolId }: SettingsTabProps) {
  return (
    <div className="space-y-6">
      <PublicLinkCard
        title="Lien de recrutement en ligne"
        description="Partagez ce lien avec les enseignants pour leur permettre de candidater en ligne."
        url={publicLinkUrl('recrutement', schoolId)}
      />
      <RecruitmentSettingsCard schoolId={schoolId} />
      <TeacherRequiredDocumentsCard schoolId={schoolId} />
    </div>
  );
}
