export interface Exercise {
  id: string;
  title: string;
  description: string | null;
  date: string;
  dueDate: string | null;
  completionCount: number;
  totalStudents: number;
}

/** One student of the class and whether he did the exercise. */
export interface ExerciseCompletion {
  studentId: string;
  lastname: string;
  firstname: string;
  isCompleted: boolean;
  comment: string | null;
}

export interface ExerciseCompletions {
  exercise: { id?: string; title: string };
  items: ExerciseCompletion[];
}

export interface ExerciseInput {
  title: string;
  date: string;
  dueDate: string;
  description: string;
}

/** The grading periods of a class's year, from its grading policy. */
