import { PartyDirectoryPage, clientsDirectory } from './PartyDirectoryPage';

/** The school's clients. */
export function ClientsPage() {
  return <PartyDirectoryPage config={clientsDirectory} />;
}
