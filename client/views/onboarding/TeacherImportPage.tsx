import { ConfigurationImportView } from './ConfigurationImportView';

/** `/import-enseignants`: the configuration view opened on the teacher import. */
export function TeacherImportPage() {
  return <ConfigurationImportView initialStep="teachers" documentTitle="Import des enseignants" />;
}

export default TeacherImportPage;
