-- Registration settings, required documents, class fees and instalments, custom schedules,
-- reminders, payment providers, bank accounts and fee payments.

CREATE TABLE registration_settings (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  online_registration_enabled INTEGER NOT NULL DEFAULT 0,
  pre_registration_required INTEGER NOT NULL DEFAULT 0,
  accounting_enabled INTEGER NOT NULL DEFAULT 0,
  registration_start_at TEXT,
  registration_end_at TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX registration_settings_key ON registration_settings (school_id, year_id);

-- Deleted documents stay (deleted_at set): files already uploaded still name them.
CREATE TABLE required_documents (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  description TEXT,
  is_required INTEGER NOT NULL DEFAULT 1,
  deleted_at BIGINT,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX required_documents_name_key ON required_documents (school_id, year_id, name_key) WHERE deleted_at IS NULL;

CREATE TABLE classroom_fees (
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  registration_fee BIGINT,
  tuition_fee BIGINT,
  first_installment_mandatory INTEGER NOT NULL DEFAULT 0,
  first_installment_for TEXT NOT NULL DEFAULT 'all',
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (classroom_id, year_id)
);

CREATE TABLE classroom_installments (
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  number INTEGER NOT NULL,
  amount BIGINT NOT NULL,
  label TEXT NOT NULL,
  due_date TEXT,
  PRIMARY KEY (classroom_id, year_id, number)
);

-- A student's own schedule (moratorium), replacing the class instalments.
CREATE TABLE registration_installments (
  registration_id BIGINT NOT NULL REFERENCES registrations (id),
  number INTEGER NOT NULL,
  amount BIGINT NOT NULL,
  label TEXT NOT NULL,
  due_date TEXT,
  PRIMARY KEY (registration_id, number)
);

-- A due date is reminded once per registration.
CREATE TABLE payment_reminders (
  registration_id BIGINT NOT NULL REFERENCES registrations (id),
  due_date TEXT NOT NULL,
  sent_at BIGINT NOT NULL,
  PRIMARY KEY (registration_id, due_date)
);
-- Last day the automatic sending ran for a school.
CREATE TABLE payment_reminder_runs (
  school_id BIGINT PRIMARY KEY REFERENCES schools (id),
  last_day TEXT NOT NULL
);

-- `config`: JSON object; values of secret fields are sealed (never stored in clear).
CREATE TABLE payment_providers (
  school_id BIGINT NOT NULL REFERENCES schools (id),
  provider TEXT NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 0,
  sandbox INTEGER NOT NULL DEFAULT 1,
  config TEXT NOT NULL DEFAULT '{}',
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (school_id, provider)
);

CREATE TABLE bank_accounts (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  bank_name TEXT NOT NULL,
  account_name TEXT NOT NULL,
  account_number TEXT NOT NULL,
  iban TEXT,
  bic TEXT,
  deleted_at BIGINT,
  created_at BIGINT NOT NULL
);
CREATE INDEX bank_accounts_school_idx ON bank_accounts (school_id);

-- `reference`: the school's receipt number; `external_reference`: what the payer gave.
-- `local_day`: school-local date of paid_at (else created_at), for the desk's takings.
CREATE TABLE fee_payments (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  registration_id BIGINT NOT NULL REFERENCES registrations (id),
  reference TEXT NOT NULL,
  amount BIGINT NOT NULL,
  method TEXT NOT NULL,
  status TEXT NOT NULL,
  paid_at BIGINT,
  local_day TEXT NOT NULL,
  payer TEXT,
  external_reference TEXT,
  cashier_id BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX fee_payments_reference_key ON fee_payments (school_id, reference);
CREATE INDEX fee_payments_registration_idx ON fee_payments (registration_id, status);
CREATE INDEX fee_payments_list_idx ON fee_payments (school_id, year_id, created_at, id);
CREATE INDEX fee_payments_status_idx ON fee_payments (school_id, year_id, status, created_at, id);

-- Running totals per school-local day, status and method (the desk's takings and list counts).
CREATE TABLE fee_payment_totals (
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  local_day TEXT NOT NULL,
  status TEXT NOT NULL,
  method TEXT NOT NULL,
  amount BIGINT NOT NULL DEFAULT 0,
  count BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (school_id, year_id, local_day, status, method)
);
