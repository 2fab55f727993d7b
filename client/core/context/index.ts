export type { School, AvailableSchool, AcademicYear, Period, Membership, PendingMembershipRequest, DirectorDashboardAnswer, TeacherDashboardAnswer } from './types';
export {
  selectedSchoolStore,
  getSelectedSchoolId,
  setSchoolId,
  useStoredSchoolId,
  teacherSchoolStore,
  useTeacherSchool,
} from './selectedSchool.store';
export { fetchDirectorDashboard } from './directorDashboard.service';
export { directorDashboardKeys, directorDashboardQuery } from './directorDashboard.queries';
export { fetchTeacherDashboard } from './teacherDashboard.service';
export { teacherDashboardKeys, teacherDashboardQuery } from './teacherDashboard.queries';
export { listAcademicYears, type AcademicYearList } from './academicYears.service';
export { academicYearKeys, academicYearsQuery, useAcademicYear } from './academicYears.queries';
export { defaultAcademicYear, academicYearOptionLabel } from './academicYears';
export { adoptDashboardSchool } from './adoption';
export { useSelectedSchool } from './useSelectedSchool';
export { YearSelect } from './YearSelect';
export { SchoolSelector, type SchoolSelectorProps } from './SchoolSelector';
export { DirectionPageFrame, type DirectionContext, type DirectionPageFrameProps } from './DirectionPageFrame';
