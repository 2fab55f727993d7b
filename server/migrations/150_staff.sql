-- Courses, teachers of a school per academic year, their profile and contracts, online recruitment
-- (settings, required documents, applications) and pay settings.
-- Times are Unix seconds (UTC) in BIGINT columns; calendar dates are TEXT 'YYYY-MM-DD'; flags 0/1.

CREATE TABLE courses (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX courses_name_key ON courses (name);

-- What a person brings as a teacher, whatever the school (one row per user).
CREATE TABLE teacher_profiles (
  user_id BIGINT PRIMARY KEY REFERENCES users (id),
  education_level TEXT,
  diploma TEXT,
  subjects TEXT,
  years_of_experience INTEGER,
  birth_date TEXT,
  gender TEXT,
  address TEXT,
  ifu TEXT,
  ifu_is_commercial INTEGER,
  updated_at BIGINT NOT NULL
);

-- A teacher of a school for one academic year: the membership (its id is the teacher's id in the
-- school) attached to the year.
CREATE TABLE school_teachers (
  id BIGSERIAL PRIMARY KEY,
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX school_teachers_membership_year_key ON school_teachers (membership_id, academic_year_id);
CREATE INDEX school_teachers_school_year_idx ON school_teachers (school_id, academic_year_id);

CREATE TABLE teacher_courses (
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  course_id BIGINT NOT NULL REFERENCES courses (id),
  PRIMARY KEY (membership_id, course_id)
);

-- Contracts: draft -> active -> terminated (expired when an active contract's end date has passed).
-- salary in whole francs per month (permanent only); paid_months "10,11,12" (permanent only).
CREATE TABLE teacher_contracts (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  academic_year_id BIGINT REFERENCES academic_years (id),
  reference TEXT NOT NULL,
  type TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft',
  start_date TEXT NOT NULL,
  end_date TEXT,
  salary BIGINT,
  paid_months TEXT,
  notes TEXT,
  termination_reason TEXT,
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX teacher_contracts_reference_key ON teacher_contracts (school_id, reference);
CREATE INDEX teacher_contracts_membership_idx ON teacher_contracts (membership_id, status);

-- Online recruitment of one school for one academic year. Window bounds are school-local
-- date-times 'YYYY-MM-DDTHH:MM'.
CREATE TABLE teacher_recruitment_settings (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  recruitment_enabled INTEGER NOT NULL DEFAULT 0,
  recruitment_start_at TEXT,
  recruitment_end_at TEXT,
  max_applications INTEGER,
  welcome_message TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX teacher_recruitment_settings_key ON teacher_recruitment_settings (school_id, academic_year_id);

CREATE TABLE teacher_required_documents (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  name TEXT NOT NULL,
  description TEXT,
  is_required INTEGER NOT NULL DEFAULT 1,
  created_at BIGINT NOT NULL
);
CREATE INDEX teacher_required_documents_school_idx ON teacher_required_documents (school_id, academic_year_id);

CREATE TABLE teacher_applications (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  reference TEXT NOT NULL,
  firstname TEXT NOT NULL,
  lastname TEXT NOT NULL,
  email TEXT NOT NULL,
  phone TEXT NOT NULL,
  npi TEXT NOT NULL,
  birth_date TEXT,
  gender TEXT,
  address TEXT,
  education_level TEXT NOT NULL,
  years_of_experience INTEGER NOT NULL DEFAULT 0,
  diploma TEXT NOT NULL,
  subjects TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  rejection_reason TEXT,
  reviewed_at BIGINT,
  reviewed_by BIGINT REFERENCES users (id),
  membership_id BIGINT REFERENCES memberships (id),
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX teacher_applications_reference_key ON teacher_applications (school_id, reference);
CREATE INDEX teacher_applications_school_idx ON teacher_applications (school_id, academic_year_id, status, created_at);

-- The required document's name is kept with the file, so that deleting the requirement later
-- leaves the application readable.
CREATE TABLE teacher_application_documents (
  id BIGSERIAL PRIMARY KEY,
  application_id BIGINT NOT NULL REFERENCES teacher_applications (id),
  required_document_id BIGINT,
  document_name TEXT NOT NULL,
  upload_name TEXT NOT NULL,
  original_name TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL
);
CREATE INDEX teacher_application_documents_app_idx ON teacher_application_documents (application_id);

-- Pay settings of one school for one academic year. The coefficient is kept in tenths (15 = 1.5)
-- and the tax rate in hundredths of a percent (525 = 5.25 %), so that no float is ever stored.
CREATE TABLE payroll_settings (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  extra_session_coefficient_tenths INTEGER,
  payroll_generation_day INTEGER,
  calculation_period TEXT NOT NULL DEFAULT 'monthly',
  tax_rate_hundredths INTEGER,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX payroll_settings_key ON payroll_settings (school_id, academic_year_id);

CREATE TABLE payroll_hourly_rates (
  payroll_settings_id BIGINT NOT NULL REFERENCES payroll_settings (id),
  level TEXT NOT NULL,
  rate BIGINT NOT NULL,
  PRIMARY KEY (payroll_settings_id, level)
);
