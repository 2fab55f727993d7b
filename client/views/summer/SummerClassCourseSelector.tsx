import { useMemo } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useTeacherSchool } from '@/core/context';
import { ClassCoursePicker } from '@/views/sessions';
import { teacherSummerCoursesQuery } from './summer.queries';
import { summerClasses } from './summerRules';

const PLACEHOLDERS = { classroom: 'Selectionner une classe', course: 'Selectionner un cours' };

export interface SummerClassCourseSelectorProps {
  classroomId: string;
  courseId: string;
  onClassroomChange: (classroomId: string) => void;
  onCourseChange: (courseId: string) => void;
}

/**
 * The classes of the teacher's summer slots and the courses he teaches in the chosen one.
 * It clears nothing itself: the views clear the course when the class changes.
 */
export function SummerClassCourseSelector(props: SummerClassCourseSelectorProps) {
  const { selectedSchoolId } = useTeacherSchool();
  const { data, isLoading } = useQuery(teacherSummerCoursesQuery(selectedSchoolId));
  const classes = useMemo(() => summerClasses(data?.timetable ?? []), [data?.timetable]);
  return <ClassCoursePicker {...props} classes={classes} loading={isLoading} placeholders={PLACEHOLDERS} />;
}
