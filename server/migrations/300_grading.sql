-- Grading: the periods of a year, grading policies (scale, categories, formula, levels), assessments
-- of a course in a class and period, and their grades. Grades, maximum grades, coefficients and
-- passing averages are kept in hundredths (INTEGER), as they are typed with two decimals at most.

-- The grading periods of an academic year: the three terms, shared by every school (school_id null),
-- or a school's own period (summer courses).
CREATE TABLE grading_periods (
  id BIGSERIAL PRIMARY KEY,
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  school_id BIGINT REFERENCES schools (id),
  name TEXT NOT NULL,
  position INTEGER NOT NULL,
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL
);
CREATE UNIQUE INDEX grading_periods_key ON grading_periods (academic_year_id, COALESCE(school_id, 0), position);

INSERT INTO grading_periods (academic_year_id, school_id, name, position, start_date, end_date)
  SELECT id, NULL, 'Trimestre 1', 1, CAST(start_year AS TEXT) || '-09-01', CAST(start_year AS TEXT) || '-12-31' FROM academic_years;
INSERT INTO grading_periods (academic_year_id, school_id, name, position, start_date, end_date)
  SELECT id, NULL, 'Trimestre 2', 2, CAST(end_year AS TEXT) || '-01-01', CAST(end_year AS TEXT) || '-03-31' FROM academic_years;
INSERT INTO grading_periods (academic_year_id, school_id, name, position, start_date, end_date)
  SELECT id, NULL, 'Trimestre 3', 3, CAST(end_year AS TEXT) || '-04-01', CAST(end_year AS TEXT) || '-08-31' FROM academic_years;

CREATE TABLE grading_policies (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  name TEXT NOT NULL,
  grade_scale TEXT NOT NULL,
  formula TEXT NOT NULL,
  passing_grade BIGINT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX grading_policies_school_year_idx ON grading_policies (school_id, academic_year_id);

-- Each level is in at most one policy of a school's year (the unique index decides races).
CREATE TABLE grading_policy_levels (
  policy_id BIGINT NOT NULL REFERENCES grading_policies (id),
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  level TEXT NOT NULL REFERENCES class_levels (code),
  PRIMARY KEY (policy_id, level)
);
CREATE UNIQUE INDEX grading_policy_levels_key ON grading_policy_levels (school_id, academic_year_id, level);

CREATE TABLE assessment_categories (
  id BIGSERIAL PRIMARY KEY,
  policy_id BIGINT NOT NULL REFERENCES grading_policies (id),
  name TEXT NOT NULL,
  slug TEXT NOT NULL,
  default_max_grade BIGINT NOT NULL,
  default_coefficient BIGINT NOT NULL,
  position INTEGER NOT NULL
);
CREATE UNIQUE INDEX assessment_categories_slug_key ON assessment_categories (policy_id, slug);

CREATE TABLE assessments (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  course_id BIGINT NOT NULL REFERENCES courses (id),
  period_id BIGINT NOT NULL REFERENCES grading_periods (id),
  category_id BIGINT NOT NULL REFERENCES assessment_categories (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  title TEXT NOT NULL,
  date TEXT NOT NULL,
  max_grade BIGINT NOT NULL,
  coefficient BIGINT NOT NULL,
  description TEXT,
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX assessments_class_course_idx ON assessments (classroom_id, course_id, period_id);
CREATE INDEX assessments_category_idx ON assessments (category_id);

-- One line per graded student: a value, or an absence (value null).
CREATE TABLE assessment_grades (
  assessment_id BIGINT NOT NULL REFERENCES assessments (id),
  student_id BIGINT NOT NULL REFERENCES students (id),
  registration_id BIGINT NOT NULL REFERENCES registrations (id),
  value BIGINT,
  is_absent INTEGER NOT NULL DEFAULT 0,
  comment TEXT,
  updated_by BIGINT REFERENCES users (id),
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (assessment_id, student_id)
);
