import { ProfileView } from './ProfileView';

export function CashierProfilePage() {
  return <ProfileView roleLabel="Caissier" />;
}

export default CashierProfilePage;
