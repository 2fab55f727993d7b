import { ConfigurationImportView } from './ConfigurationImportView';

/** `/import-eleves`: the configuration view opened on its classes. */
export function StudentImportPage() {
  return <ConfigurationImportView headerTitle="Classes & import des élèves" initialStep="classrooms" documentTitle="Import des élèves" />;
}

export default StudentImportPage;
