// What other views use of grading: the class's policy and its periods.
export { classPolicyQuery } from './assessments.queries';
export type { ClassPolicyContext, GradingPeriod } from './grading.types';
