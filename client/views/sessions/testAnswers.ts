/**
 * Answers of the class-session requests in the shapes the server gives them, for the tests of this folder
 * (the server's API tests record no answer of these requests yet).
 */
export const sessionAnswer = {
  id: '42',
  timetableId: 't1',
  classroomId: 'c1',
  sessionDate: '2026-01-05',
  status: 'in_progress',
  lessonContent: '',
  teacherArrivalTime: null,
  teacherDepartureTime: null,
  scheduledStartTime: '08:00:00',
  scheduledEndTime: '10:00:00',
  startTimeLocked: false,
  course: { id: 'k1', name: 'Mathématiques' },
  classroom: { id: 'c1', name: '6e A', fullName: '6ème A' },
  attendances: [
    {
      id: 'a1',
      studentId: 's1',
      student: { id: 's1', firstname: 'Koffi', lastname: 'Adjovi' },
      registrationId: 'r1',
      status: 'present',
      lateArrivalTime: null,
      comment: null,
    },
    {
      id: 'a9',
      studentId: 's9',
      student: { id: 's9', firstname: 'Parti', lastname: 'Ailleurs' },
      registrationId: 'r9',
      status: 'absent',
      lateArrivalTime: null,
      comment: null,
    },
  ],
};

export const rosterAnswer = {
  items: [
    { id: 's1', firstname: 'Koffi', lastname: 'Adjovi', registrationId: 'r1' },
    { id: 's2', firstname: 'Awa', lastname: 'Zinsou', registrationId: 'r2' },
    { id: 's3', firstname: 'Ines', lastname: 'Houngbo', registrationId: 'r3' },
  ],
};

export const programAnswer = {
  program: {
    id: 'p1',
    description: null,
    progressPercent: 40,
    doneLeafCount: 2,
    leafCount: 5,
    pacing: { status: 'behind', realHours: 12, plannedHours: 16 },
    items: [
      {
        id: 'ch1',
        title: 'Nombres décimaux',
        isLeaf: false,
        status: 'in_progress',
        coveringSessionIds: [],
        sessionCount: 0,
        children: [
          { id: 'l1', title: 'Lecture', isLeaf: true, children: [], status: 'done', coveringSessionIds: ['7'], sessionCount: 1 },
          { id: 'l2', title: 'Comparaison', isLeaf: true, children: [], status: 'in_progress', coveringSessionIds: ['8'], sessionCount: 2 },
          { id: 'l3', title: 'Addition', isLeaf: true, children: [], status: 'pending', coveringSessionIds: [], sessionCount: 0 },
        ],
      },
    ],
  },
};
