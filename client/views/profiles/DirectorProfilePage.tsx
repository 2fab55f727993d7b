import { ProfileView } from './ProfileView';

export function DirectorProfilePage() {
  return <ProfileView roleLabel="Responsable" />;
}

export default DirectorProfilePage;
