-- Assessments and exercises of summer courses: each summer period owns a grading period of its own kind
-- ('summer'), hidden from the school year's period lists and report cards; its id is the period id the
-- teacher's summer views send. Grades of summer children carry no school-year registration.
-- SQLite cannot drop a NOT NULL constraint: the grades table is copied, dropped and created again.
PRAGMA defer_foreign_keys = ON;

ALTER TABLE grading_periods ADD COLUMN kind TEXT NOT NULL DEFAULT 'term';
ALTER TABLE summer_course_periods ADD COLUMN grading_period_id BIGINT REFERENCES grading_periods (id);
INSERT INTO grading_periods (academic_year_id, school_id, name, position, start_date, end_date, kind)
  SELECT year_id, school_id, 'Cours de vacances', 100, start_date, end_date, 'summer' FROM summer_course_periods;
UPDATE summer_course_periods SET grading_period_id = (SELECT g.id FROM grading_periods g
  WHERE g.academic_year_id = summer_course_periods.year_id AND g.school_id = summer_course_periods.school_id
  AND g.kind = 'summer');

CREATE TABLE assessment_grades_copy AS SELECT * FROM assessment_grades;
DROP TABLE assessment_grades;
CREATE TABLE assessment_grades (
  assessment_id BIGINT NOT NULL REFERENCES assessments (id),
  student_id BIGINT NOT NULL REFERENCES students (id),
  registration_id BIGINT REFERENCES registrations (id),
  value BIGINT,
  is_absent INTEGER NOT NULL DEFAULT 0,
  comment TEXT,
  updated_by BIGINT REFERENCES users (id),
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (assessment_id, student_id)
);
INSERT INTO assessment_grades (assessment_id, student_id, registration_id, value, is_absent, comment, updated_by, updated_at)
  SELECT assessment_id, student_id, registration_id, value, is_absent, comment, updated_by, updated_at
  FROM assessment_grades_copy;
DROP TABLE assessment_grades_copy;
CREATE INDEX assessment_grades_values_idx ON assessment_grades (assessment_id, student_id, value, is_absent);
