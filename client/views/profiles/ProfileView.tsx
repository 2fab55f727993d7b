import { useQuery } from '@tanstack/react-query';
import { usePageTitle } from '@/core/navigation/titleStore';
import { PersonalInfoForm } from './PersonalInfoForm';
import { IdentityCard, SecurityCard, SignOutButton } from './ProfileParts';
import { userProfileQuery } from './userProfile.queries';

/** "Mon profil" of the direction and cashier workspaces. */
export function ProfileView({ roleLabel }: { roleLabel: 'Responsable' | 'Caissier' }) {
  usePageTitle('Mon profil');
  const { data: profile } = useQuery(userProfileQuery());
  return (
    <div className="mx-auto max-w-3xl space-y-6">
      <IdentityCard firstname={profile?.firstname} lastname={profile?.lastname} roleLabel={roleLabel} />
      <PersonalInfoForm />
      <SecurityCard />
      <SignOutButton />
    </div>
  );
}
