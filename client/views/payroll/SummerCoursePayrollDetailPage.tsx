import { useParams } from 'react-router';
import { usePageTitle } from '@/core/navigation';
import { SummerCoursePayrollDetail } from './SummerCoursePayrollDetail';

/** One summer-course pay statement, full page (how cancelled statements are opened). */
export function SummerCoursePayrollDetailPage() {
  usePageTitle('Détail salaire vacances');
  const { id = '' } = useParams();
  return <SummerCoursePayrollDetail id={id} fullPage />;
}
