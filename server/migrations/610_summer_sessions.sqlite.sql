-- Sessions of summer courses: a class session hangs either on a slot of the year's timetable or on a
-- slot of the summer courses (summer_slot_id), never both. Summer sessions are paid by the summer pay
-- statement, not by the monthly one.
-- SQLite cannot drop a NOT NULL constraint: the table is copied, dropped and created again with the
-- same ids; the rows that name it are orphaned in between, which the deferred foreign key checks allow.
PRAGMA defer_foreign_keys = ON;

CREATE TABLE class_sessions_copy AS SELECT * FROM class_sessions;
DROP TABLE class_sessions;
CREATE TABLE class_sessions (
  id INTEGER PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  timetable_entry_id BIGINT REFERENCES timetable_entries (id),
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
  completed_at BIGINT,
  end_check_status TEXT NOT NULL DEFAULT 'not_checked',
  start_distance_meters BIGINT,
  end_distance_meters BIGINT,
  start_qr_display_id BIGINT REFERENCES qr_display_devices (id),
  end_qr_display_id BIGINT REFERENCES qr_display_devices (id),
  summer_slot_id BIGINT REFERENCES summer_course_slots (id),
  CHECK ((timetable_entry_id IS NULL) <> (summer_slot_id IS NULL))
);
INSERT INTO class_sessions (id, school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id,
  course_id, session_date, status, lesson_content, arrival_minute, departure_minute, scheduled_start_minute,
  scheduled_end_minute, start_time_locked, start_check_status, started_by, created_at, updated_at, completed_at,
  end_check_status, start_distance_meters, end_distance_meters, start_qr_display_id, end_qr_display_id)
  SELECT id, school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, course_id,
  session_date, status, lesson_content, arrival_minute, departure_minute, scheduled_start_minute,
  scheduled_end_minute, start_time_locked, start_check_status, started_by, created_at, updated_at, completed_at,
  end_check_status, start_distance_meters, end_distance_meters, start_qr_display_id, end_qr_display_id
  FROM class_sessions_copy;
DROP TABLE class_sessions_copy;
CREATE UNIQUE INDEX class_sessions_occurrence_key ON class_sessions (timetable_entry_id, session_date);
CREATE INDEX class_sessions_school_date_idx ON class_sessions (school_id, session_date);
CREATE INDEX class_sessions_membership_idx ON class_sessions (membership_id, status, session_date);
CREATE UNIQUE INDEX class_sessions_summer_occurrence_key ON class_sessions (summer_slot_id, session_date)
  WHERE summer_slot_id IS NOT NULL;
