export type ProgramItemStatus = 'done' | 'in_progress' | 'pending';

export interface ProgramPacing {
  status: string;
  realHours: number;
  plannedHours: number;
  sessionCount: number;
  contentDonePercent: number;
  budgetConsumedPercent: number;
}

/** A chapter, or an item inside one, with the figures the server derives from the sessions. */
export interface ProgramItem {
  id: string;
  title: string;
  isLeaf: boolean;
  children: ProgramItem[];
  status: ProgramItemStatus;
  statusLabel: string;
  expectedDuration: number | null;
  realHours: number;
  sessionCount: number;
  doneLeafCount: number;
  leafCount: number;
  pacing: { status: string } | null;
  coveringSessionIds: string[];
}

/** One programme, as the editor receives it after every change. */
export interface SubjectProgram {
  id: string;
  description: string | null;
  items: ProgramItem[];
  progressPercent: number;
  doneLeafCount: number;
  leafCount: number;
  pacing: ProgramPacing | null;
}

export interface ProgramSummary {
  id: string;
  itemCount: number;
  progressPercent: number;
  doneLeafCount: number;
  leafCount: number;
  totalExpectedDuration: number | null;
  totalRealHours: number;
  sessionCount: number;
  pacingStatus: string | null;
}

export interface ClassSubject {
  course: { id: string; name: string; code?: string | null };
  program: ProgramSummary | null;
}

export interface ClassSubjectPrograms {
  classroom: { id: string; name: string; fullName: string };
  subjects: ClassSubject[];
}
