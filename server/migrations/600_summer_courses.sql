-- Summer courses: one period per school and year, the classes that take part with their fees, their
-- weekly slots, the registrations (public page and desk) and their payments (desk and online).

CREATE TABLE summer_course_periods (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  default_registration_fee BIGINT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX summer_course_periods_key ON summer_course_periods (school_id, year_id);

-- `fee` and `registration_fee` stay null when unset (null registration fee: the period's default).
CREATE TABLE summer_course_classrooms (
  id BIGSERIAL PRIMARY KEY,
  period_id BIGINT NOT NULL REFERENCES summer_course_periods (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  fee BIGINT,
  registration_fee BIGINT,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX summer_course_classrooms_key ON summer_course_classrooms (period_id, classroom_id);

-- Times are minutes since midnight; end after start (checked by the routes and here).
CREATE TABLE summer_course_slots (
  id BIGSERIAL PRIMARY KEY,
  period_id BIGINT NOT NULL REFERENCES summer_course_periods (id),
  summer_classroom_id BIGINT NOT NULL REFERENCES summer_course_classrooms (id),
  course_id BIGINT NOT NULL REFERENCES courses (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  day_of_week INTEGER NOT NULL,
  start_minute INTEGER NOT NULL,
  end_minute INTEGER NOT NULL,
  hourly_rate BIGINT,
  created_at BIGINT NOT NULL,
  CHECK (end_minute > start_minute)
);
CREATE INDEX summer_course_slots_classroom_idx ON summer_course_slots (summer_classroom_id, day_of_week, start_minute);
CREATE INDEX summer_course_slots_teacher_idx ON summer_course_slots (membership_id, period_id);

-- A child registered for a summer class. `pay_token` lets the public page's visitor (and only him)
-- pay online for this registration; `search_key` is the folded reference, names and parent phone.
CREATE TABLE summer_course_registrations (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  period_id BIGINT NOT NULL REFERENCES summer_course_periods (id),
  summer_classroom_id BIGINT NOT NULL REFERENCES summer_course_classrooms (id),
  reference TEXT NOT NULL,
  lastname TEXT NOT NULL,
  firstname TEXT NOT NULL,
  birth_date TEXT,
  parent_lastname TEXT,
  parent_firstname TEXT,
  parent_phone TEXT,
  parent_email TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  source TEXT NOT NULL,
  pay_token TEXT NOT NULL,
  search_key TEXT NOT NULL,
  sort_key TEXT NOT NULL,
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX summer_course_registrations_reference_key ON summer_course_registrations (school_id, reference);
CREATE UNIQUE INDEX summer_course_registrations_token_key ON summer_course_registrations (pay_token);
CREATE INDEX summer_course_registrations_list_idx ON summer_course_registrations (period_id, sort_key, id);

-- Payments of summer registrations: desk payments are completed at once; online ones stay pending
-- until the provider's signed notification (`checkout` given to the provider, `transaction_id` its own
-- id, applied once).
CREATE TABLE summer_course_payments (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  period_id BIGINT NOT NULL REFERENCES summer_course_periods (id),
  registration_id BIGINT NOT NULL REFERENCES summer_course_registrations (id),
  reference TEXT NOT NULL,
  amount BIGINT NOT NULL,
  method TEXT NOT NULL,
  status TEXT NOT NULL,
  paid_at BIGINT,
  payer TEXT,
  external_reference TEXT,
  cashier_id BIGINT REFERENCES users (id),
  checkout TEXT,
  transaction_id TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX summer_course_payments_reference_key ON summer_course_payments (school_id, reference);
CREATE UNIQUE INDEX summer_course_payments_checkout_key ON summer_course_payments (checkout) WHERE checkout IS NOT NULL;
CREATE UNIQUE INDEX summer_course_payments_transaction_key ON summer_course_payments (method, transaction_id)
  WHERE transaction_id IS NOT NULL;
CREATE INDEX summer_course_payments_registration_idx ON summer_course_payments (registration_id, status);
CREATE INDEX summer_course_payments_list_idx ON summer_course_payments (period_id, created_at, id);
