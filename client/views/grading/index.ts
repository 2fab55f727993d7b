// What other views use of grading: the class's policy and its periods.
export { classPolicyQuery } from './assessments.queries';
export type { Assessment, ClassPolicyContext, GradingPeriod } from './grading.types';
// The teacher's assessment list and dialog, also used by the summer courses.
export { AssessmentList, type AssessmentListWording } from './AssessmentList';
export { CreateAssessmentDialog } from './CreateAssessmentDialog';
export { notesLabel } from './gradeRules';
