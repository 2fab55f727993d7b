import { ConfigurationImportView } from './ConfigurationImportView';

/** `/import-eleves`: the configuration view opened on its classes. */
export function StudentImportPage() {
  return <ConfigurationImportView initialStep="classrooms" documentTitle="Import des élèves" />;
}

export default StudentImportPage;
