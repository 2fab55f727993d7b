import { useMemo } from 'react';
import { Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { useTeacherDashboard } from './teacher.queries';
import { teacherClasses, type TeacherClass } from './teacherRules';
import { Skeleton } from './Skeleton';

export interface ClassCourseSelectorProps {
  classroomId: string;
  onClassroomChange: (classroomId: string) => void;
  /** Without a course handler, only the class is chosen. */
  courseId?: string;
  onCourseChange?: (courseId: string) => void;
}

/**
 * The teacher's classes (from his timetable, by full name) and the courses he teaches in the chosen one.
 * It clears nothing itself: each view decides what a change of class resets.
 */
export function ClassCourseSelector(props: ClassCourseSelectorProps) {
  const { data, isLoading } = useTeacherDashboard();
  const classes = useMemo(() => teacherClasses(data?.timetable ?? []), [data?.timetable]);
  return <ClassCoursePicker {...props} classes={classes} loading={isLoading} />;
}

export interface ClassCoursePickerProps extends ClassCourseSelectorProps {
  classes: TeacherClass[];
  loading: boolean;
  placeholders?: { classroom: string; course: string };
}

const ACCENTED = { classroom: 'Sélectionner une classe', course: 'Sélectionner un cours' };

/** The "Classe" and "Cours" selects over a list of classes, whatever timetable they come from. */
export function ClassCoursePicker({ classroomId, courseId = '', onClassroomChange, onCourseChange, classes, loading, placeholders = ACCENTED }: ClassCoursePickerProps) {
  if (loading) return <Skeleton className="h-10" count={onCourseChange ? 2 : 1} />;
  const chosen = classes.find((c) => c.id === classroomId);
  return (
    <div className={onCourseChange ? 'grid gap-4 sm:grid-cols-2' : undefined}>
      <div className="space-y-1.5">
        <Label htmlFor="class-course-classroom">Classe</Label>
        {/* An empty value (never undefined) keeps the select controlled, so that a cleared choice shows the placeholder again. */}
        <Select value={classroomId} onValueChange={onClassroomChange}>
          <SelectTrigger id="class-course-classroom">
            <SelectValue placeholder={placeholders.classroom} />
          </SelectTrigger>
          <SelectContent>
            {classes.map((c) => (
              <SelectItem key={c.id} value={c.id}>
                {c.fullName}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      {onCourseChange && chosen && chosen.courses.length > 0 && (
        <div className="space-y-1.5">
          <Label htmlFor="class-course-course">Cours</Label>
          <Select value={courseId} onValueChange={onCourseChange}>
            <SelectTrigger id="class-course-course">
              <SelectValue placeholder={placeholders.course} />
            </SelectTrigger>
            <SelectContent>
              {chosen.courses.map((k) => (
                <SelectItem key={k.id} value={k.id}>
                  {k.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
      )}
    </div>
  );
}
