import { useQuery } from '@tanstack/react-query';
import { teacherDashboardQuery, useTeacherSchool } from '@/core/context';
import { usePageTitle } from '@/core/navigation/titleStore';
import { PersonalInfoForm } from './PersonalInfoForm';
import { IdentityCard, SecurityCard, SignOutButton } from './ProfileParts';
import { TeacherSchoolCard } from './TeacherSchoolCard';
import { Skeleton } from '@/shared/ui';
import { SygmefSettingsCard } from '@/views/payroll';

/** "Mon profil" of the teacher workspace: header from the teacher dashboard of the selected school. */
export function TeacherProfilePage() {
  usePageTitle('Mon profil');
  const { selectedSchoolId } = useTeacherSchool();
  const { data: answer, isLoading } = useQuery(teacherDashboardQuery(selectedSchoolId));

  if (isLoading && !answer) {
    return (
      <div className="mx-auto max-w-3xl space-y-6" aria-busy>
        <Skeleton className="h-36 rounded-xl bg-slate-200/70" />
        <Skeleton className="h-64 rounded-xl bg-slate-200/50" />
      </div>
    );
  }

  return (
    <div className="mx-auto max-w-3xl space-y-6">
      <IdentityCard firstname={answer?.user?.firstname} lastname={answer?.user?.lastname} roleLabel="Enseignant" />
      <PersonalInfoForm />
      {answer && <TeacherSchoolCard answer={answer} />}
      <SygmefSettingsCard />
      <SecurityCard />
      <SignOutButton />
    </div>
  );
}

export default TeacherProfilePage;
