// What other views use of the exercises: the card, the dialog and the list, also used by the summer courses.
export { ExerciseCard } from './ExerciseCard';
export { CreateExerciseDialog } from './CreateExerciseDialog';
export { exercisesQuery, useDeleteExercise } from './exercises.queries';
export { completionRate } from './exerciseRules';
export type { Exercise } from './exercises.types';
