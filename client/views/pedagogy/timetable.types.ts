/** One weekly slot of a timetable. */
export interface TimetableEntry {
  id: string;
  /** 1 = Monday … 6 = Saturday, 7 = Sunday. */
  dayOfWeek: number;
  dayOfWeekLabel?: string;
  /** "HH:MM", possibly followed by seconds. */
  startTime: string;
  endTime: string;
  course: { id: string; name: string } | null;
  classroom?: { id: string; name?: string; fullName: string } | null;
  teacher: { fullname: string } | null;
  /** The sub-group; null means the whole class. */
  group: { id: string; name: string } | null;
  /** In a class's timetable: the other classes of a joint course. */
  jointWith?: Array<{ fullName: string }> | null;
  /** In a teacher's list of slots: the joint course this slot belongs to. */
  joint?: { with: Array<{ fullName: string }>; isGuest: boolean } | null;
  /** Hourly rate of the slot for a contract teacher (decimal string). */
  hourlyRate?: string | null;
}

export interface ClassroomTimetable {
  classroom: { id: string; fullName: string };
  items: TimetableEntry[];
}
