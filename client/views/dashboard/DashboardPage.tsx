import { usePageTitle } from '@/core/navigation/titleStore';
import { useSelectedSchool } from '@/core/context';
import { OfflineUnavailable } from '@/core/offline/OfflineNotice';
import { DashboardBanner } from './DashboardBanner';
import { DashboardAlert, DashboardCounters, DashboardPlaceholders, SchoolStrip } from './DashboardSections';
import { PendingRequestsCard } from './PendingRequestsCard';
import { PresenceQrColumn, showsPresenceQr } from './PresenceQrColumn';
import { SchoolInfoCard } from './SchoolInfoCard';
import { SchoolLinksCard } from './SchoolLinksCard';

/** The direction's landing view: school in use, counters, requests to join, public links, live QR code, school card. */
export function DashboardPage() {
  usePageTitle('Tableau de bord');
  const { dashboardData: answer, isLoading, isError, isUnreachable, handleSchoolChange } = useSelectedSchool(undefined, { adoptOnce: true });

  if (isLoading && !answer) return <DashboardPlaceholders />;
  if (isUnreachable) return <OfflineUnavailable />;
  if (isError || !answer?.hasAccess) return <DashboardAlert answer={answer} failed={isError} />;

  return (
    <div className="space-y-6">
      <SchoolStrip answer={answer} onChange={handleSchoolChange} />
      <DashboardBanner answer={answer} />
      <DashboardCounters answer={answer} />
      <PendingRequestsCard requests={answer.pendingRequests ?? []} />
      {answer.school && (
        // The live presence QR card (when the school uses it) takes a second column beside the links.
        <div className={showsPresenceQr(answer) ? 'grid gap-6 lg:grid-cols-2' : 'grid gap-6'}>
          <SchoolLinksCard answer={answer} schoolId={answer.school.id} />
          <PresenceQrColumn answer={answer} />
        </div>
      )}
      {answer.school && <SchoolInfoCard school={answer.school} />}
    </div>
  );
}

export default DashboardPage;
