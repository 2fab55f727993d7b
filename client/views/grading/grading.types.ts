export type GradeScale = 'numerical_20' | 'numerical_10' | 'competency' | 'letter';

export interface AssessmentCategory {
  id?: string;
  name: string;
  slug: string;
  defaultMaxGrade: number;
  defaultCoefficient: number;
}

export interface GradingPolicy {
  id?: string;
  name: string;
  gradeScale: GradeScale;
  /** Stored form (English function words). */
  formula: string;
  passingGrade: number | null;
  categories: AssessmentCategory[];
  levels: string[];
}

export interface GradingPolicyList {
  policies: GradingPolicy[];
  assignedLevels: string[];
  availableLevels: string[];
  levelLabels: Record<string, string>;
  levelsByCycle: Record<string, string[]>;
  cycleLabels: Record<string, string>;
}

export interface GradingPolicyBody extends Omit<GradingPolicy, 'id'> {
  id?: string;
  yearId: string;
}

export interface FormulaTestBody {
  formula: string;
  testData: Record<string, number[]>;
  categorySlugs: string[];
}

export interface FormulaTestAnswer {
  valid: boolean;
  result: number | null;
  errors: string[];
}

export interface GradingPeriod {
  id: string;
  name: string;
}

export interface ClassPolicyContext {
  policy: Pick<GradingPolicy, 'name' | 'passingGrade' | 'categories'> & { id?: string };
  periods: GradingPeriod[];
  currentPeriodId: string | null;
}

export interface Assessment {
  id: string;
  title: string;
  date: string;
  maxGrade: number;
  coefficient: number;
  description: string | null;
  category: { id: string; name: string };
  gradesCount: number;
}

export interface AssessmentBody {
  title: string;
  date: string;
  maxGrade: number | null;
  coefficient: number | null;
  description?: string | null;
  categoryId: string;
}

export interface NewAssessmentBody extends AssessmentBody {
  courseId: string;
  classroomId: string;
  periodId: string;
  membershipId: string | undefined;
}

export interface GradeLine {
  studentId: string;
  registrationId: string;
  lastname: string;
  firstname: string;
  value: number | null;
  isAbsent: boolean;
  comment: string | null;
}

export interface GradeSheet {
  items: GradeLine[];
  /** The assessment as the server knows it: its maximum grade is the one the server checks. */
  assessment?: Pick<Assessment, 'id' | 'title' | 'maxGrade'>;
}

export interface GradeWrite {
  studentId: string;
  registrationId: string;
  value: number | null;
  isAbsent: boolean;
  comment: string | null;
}

export interface StudentAverage {
  studentId: string;
  lastname: string;
  firstname: string;
  average: number | null;
  gradesCount: number;
}

export interface AveragesAnswer {
  policy: { name: string; passingGrade: number | null };
  statistics: { classAverage: number | null; highest: number | null; lowest: number | null; gradedStudents: number; totalStudents: number };
  students: StudentAverage[];
}
