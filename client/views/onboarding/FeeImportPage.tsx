import { ConfigurationImportView } from './ConfigurationImportView';

/** `/import-frais`: the configuration view opened on the fee import. */
export function FeeImportPage() {
  return <ConfigurationImportView headerTitle="Import des frais de scolarité" initialStep="fees" documentTitle="Import des frais de scolarité" />;
}

export default FeeImportPage;
