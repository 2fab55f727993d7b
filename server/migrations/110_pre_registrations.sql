-- Registration requests filed by parents on the public registration page, their documents, and the
-- direction's review. `student_id`: the school's former student the request was matched to at
-- approval (returning student); `registration_id`: the registration made from the request.
CREATE TABLE pre_registrations (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  reference TEXT NOT NULL,
  lastname TEXT NOT NULL,
  firstname TEXT NOT NULL,
  birth_at TEXT NOT NULL,
  birth_in TEXT NOT NULL,
  gender TEXT,
  phone TEXT,
  parent_lastname TEXT NOT NULL,
  parent_firstname TEXT NOT NULL,
  parent_phone TEXT NOT NULL,
  parent_email TEXT,
  requested_level TEXT NOT NULL REFERENCES class_levels (code),
  requested_series TEXT,
  status TEXT NOT NULL DEFAULT 'pending',
  classroom_id BIGINT REFERENCES classrooms (id),
  student_id BIGINT REFERENCES students (id),
  registration_id BIGINT REFERENCES registrations (id),
  rejection_reason TEXT,
  reviewed_at BIGINT,
  reviewed_by BIGINT REFERENCES users (id),
  search_key TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX pre_registrations_reference_key ON pre_registrations (school_id, reference);
CREATE INDEX pre_registrations_list_idx ON pre_registrations (school_id, year_id, status, created_at);

CREATE TABLE pre_registration_documents (
  id BIGSERIAL PRIMARY KEY,
  pre_registration_id BIGINT NOT NULL REFERENCES pre_registrations (id),
  required_document_id BIGINT NOT NULL REFERENCES required_documents (id),
  upload_name TEXT NOT NULL,
  original_name TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL
);
CREATE INDEX pre_registration_documents_idx ON pre_registration_documents (pre_registration_id);

-- A student's result at the end of a year (admitted or not, average in hundredths of a point out of
-- 20, recommended next level): what the returning-student check shows.
CREATE TABLE student_annual_results (
  student_id BIGINT NOT NULL REFERENCES students (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  passed INTEGER,
  average_hundredths BIGINT,
  next_level TEXT,
  next_series TEXT,
  remarks TEXT,
  PRIMARY KEY (student_id, year_id)
);

-- A transfer recorded with a registration request's payment names the school's account and the
-- transfer's date.
ALTER TABLE fee_payments ADD COLUMN bank_account_id BIGINT REFERENCES bank_accounts (id);
ALTER TABLE fee_payments ADD COLUMN value_date TEXT;
