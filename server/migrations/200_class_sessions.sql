-- Class sessions: one occurrence of a weekly slot on a date, with the teacher's arrival and departure,
-- the roll call, the notions taught and the programme items covered. A joint course is held once: its
-- session hangs on the main slot, whichever of its slots it was started from. Times of day are minutes
-- since the school's local midnight of session_date; calendar dates are TEXT 'YYYY-MM-DD'.
CREATE TABLE class_sessions (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  timetable_entry_id BIGINT NOT NULL REFERENCES timetable_entries (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  course_id BIGINT NOT NULL REFERENCES courses (id),
  session_date TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'in_progress',
  lesson_content TEXT NOT NULL DEFAULT '',
  arrival_minute INTEGER,
  departure_minute INTEGER,
  scheduled_start_minute INTEGER NOT NULL,
  scheduled_end_minute INTEGER NOT NULL,
  start_time_locked INTEGER NOT NULL DEFAULT 0,
  start_check_status TEXT NOT NULL DEFAULT 'not_checked',
  started_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  completed_at BIGINT
);
CREATE UNIQUE INDEX class_sessions_occurrence_key ON class_sessions (timetable_entry_id, session_date);
CREATE INDEX class_sessions_school_date_idx ON class_sessions (school_id, session_date);
CREATE INDEX class_sessions_membership_idx ON class_sessions (membership_id, status, session_date);

-- The client ids of sessions built offline: each names one session for good, and several client ids
-- may name the same session (two offline starts of the same slot and date).
CREATE TABLE class_session_clients (
  client_id TEXT PRIMARY KEY,
  session_id BIGINT NOT NULL REFERENCES class_sessions (id),
  created_at BIGINT NOT NULL
);

-- The roll call: one row per student marked (present, absent, late).
CREATE TABLE session_attendances (
  id BIGSERIAL PRIMARY KEY,
  session_id BIGINT NOT NULL REFERENCES class_sessions (id),
  student_id BIGINT NOT NULL REFERENCES students (id),
  registration_id BIGINT REFERENCES registrations (id),
  status TEXT NOT NULL,
  late_minute INTEGER,
  comment TEXT,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX session_attendances_key ON session_attendances (session_id, student_id);

-- Programme items covered by a session (the programmes name them).
CREATE TABLE session_program_items (
  session_id BIGINT NOT NULL REFERENCES class_sessions (id),
  item_id BIGINT NOT NULL,
  PRIMARY KEY (session_id, item_id)
);

-- Occurrences of a slot cancelled for one date: such an occurrence cannot be started.
CREATE TABLE cancelled_occurrences (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  timetable_entry_id BIGINT NOT NULL REFERENCES timetable_entries (id),
  session_date TEXT NOT NULL,
  reason TEXT,
  cancelled_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX cancelled_occurrences_key ON cancelled_occurrences (timetable_entry_id, session_date);
CREATE INDEX cancelled_occurrences_school_idx ON cancelled_occurrences (school_id, session_date);

-- Extra sessions (make-up lessons, tutorials) a teacher asks for; once approved they are taught like
-- a slot on their date. type: rattrapage | td; status: pending | approved | rejected | cancelled.
CREATE TABLE extra_session_requests (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  course_id BIGINT NOT NULL REFERENCES courses (id),
  type TEXT NOT NULL,
  proposed_date TEXT NOT NULL,
  start_minute INTEGER NOT NULL,
  end_minute INTEGER NOT NULL,
  reason TEXT NOT NULL,
  description TEXT,
  status TEXT NOT NULL DEFAULT 'pending',
  admin_comment TEXT,
  decided_by BIGINT REFERENCES users (id),
  decided_at BIGINT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX extra_session_requests_membership_idx ON extra_session_requests (membership_id, status, proposed_date);
CREATE INDEX extra_session_requests_school_idx ON extra_session_requests (school_id, academic_year_id, status);
