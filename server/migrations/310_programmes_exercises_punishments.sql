-- Programmes of a course in a class for a year: chapters (parent_id null) and the items under them,
-- in `position` order. What a session covered lives in session_program_items (item_id names a
-- program_items row; deleting an item deletes its coverage).
CREATE TABLE subject_programs (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  course_id BIGINT NOT NULL REFERENCES courses (id),
  description TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX subject_programs_key ON subject_programs (classroom_id, course_id, academic_year_id);

CREATE TABLE program_items (
  id BIGSERIAL PRIMARY KEY,
  program_id BIGINT NOT NULL REFERENCES subject_programs (id),
  parent_id BIGINT REFERENCES program_items (id),
  position INTEGER NOT NULL,
  title TEXT NOT NULL,
  expected_duration INTEGER,
  created_at BIGINT NOT NULL
);
CREATE INDEX program_items_program_idx ON program_items (program_id, position);
CREATE INDEX session_program_items_item_idx ON session_program_items (item_id);

-- Exercises (homework) a teacher gives a class for a course and a grading period, and which students
-- did them (one row per student written; a student without a row has not done it).
CREATE TABLE exercises (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  course_id BIGINT NOT NULL REFERENCES courses (id),
  period_id BIGINT NOT NULL,
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  title TEXT NOT NULL,
  description TEXT,
  exercise_date TEXT NOT NULL,
  due_date TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX exercises_list_idx ON exercises (course_id, classroom_id, period_id, exercise_date);

CREATE TABLE exercise_completions (
  exercise_id BIGINT NOT NULL REFERENCES exercises (id),
  student_id BIGINT NOT NULL REFERENCES students (id),
  is_completed INTEGER NOT NULL DEFAULT 0,
  comment TEXT,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (exercise_id, student_id)
);

-- Disciplinary measures a teacher records against a student of a class he teaches.
-- type: warning | detention | temporary_exclusion | extra_work | other;
-- status: pending | completed | cancelled. points_to_deduct only for a detention.
CREATE TABLE punishments (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  student_id BIGINT NOT NULL REFERENCES students (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  type TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  reason TEXT NOT NULL,
  description TEXT,
  punishment_date TEXT NOT NULL,
  due_date TEXT,
  points_to_deduct INTEGER,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX punishments_list_idx ON punishments (classroom_id, membership_id, punishment_date);
