import { ConfigurationImportView } from './ConfigurationImportView';

/** `/import-enseignants`: the configuration view opened on the teacher import. */
export function TeacherImportPage() {
  return <ConfigurationImportView headerTitle="Import des enseignants" initialStep="teachers" documentTitle="Import des enseignants" />;
}

export default TeacherImportPage;
