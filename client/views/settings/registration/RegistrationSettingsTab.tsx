import { PublicLinkCard, publicLinkUrl } from '@/shared/PublicLinkCard';
import type { SettingsTabProps } from '../settings.types';
import { RegistrationSettingsCard } from './RegistrationSettingsCard';
import { RequiredDocumentsCard } from './RequiredDocumentsCard';

export function RegistrationSettingsTab({ schoolId, yearId }: SettingsTabProps) {
  return (
    <div className="space-y-6">
      <PublicLinkCard
        title="Lien d'inscription en ligne"
        description="Partagez ce lien avec les parents pour leur permettre d'inscrire leurs enfants en ligne."
        url={publicLinkUrl('inscription', schoolId)}
      />
      <RegistrationSettingsCard schoolId={schoolId} yearId={yearId} />
      <RequiredDocumentsCard schoolId={schoolId} yearId={yearId} />
    </div>
  );
}
