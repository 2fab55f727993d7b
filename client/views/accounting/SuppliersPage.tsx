import { PartyDirectoryPage, suppliersDirectory } from './PartyDirectoryPage';

/** The school's suppliers. */
export function SuppliersPage() {
  return <PartyDirectoryPage config={suppliersDirectory} />;
}
