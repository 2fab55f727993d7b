-- Monthly pay statements of a school: one line per person paid that month, the sessions each line
-- counts (copied at generation, so that a renamed class or a changed rate never rewrites a statement),
-- their exclusions, the bonuses and deductions of the month, the payments of each line and the
-- remittance of the tax withheld. Amounts in whole francs; dates 'YYYY-MM-DD'.
CREATE TABLE payroll_statements (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  year INTEGER NOT NULL,
  month INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft',
  tax_rate_hundredths INTEGER NOT NULL DEFAULT 0,
  validated_at TEXT,
  validated_by BIGINT REFERENCES users (id),
  cancelled_at TEXT,
  cancelled_by BIGINT REFERENCES users (id),
  cancel_notes TEXT,
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
-- One live statement per school and month: concurrent generations meet here.
CREATE UNIQUE INDEX payroll_statements_month_key ON payroll_statements (school_id, year, month) WHERE status <> 'cancelled';
CREATE INDEX payroll_statements_year_idx ON payroll_statements (school_id, academic_year_id);

CREATE TABLE payroll_lines (
  id BIGSERIAL PRIMARY KEY,
  statement_id BIGINT NOT NULL REFERENCES payroll_statements (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  contract_id BIGINT REFERENCES teacher_contracts (id),
  contract_type TEXT NOT NULL,
  total_minutes INTEGER NOT NULL DEFAULT 0,
  gross_amount BIGINT NOT NULL DEFAULT 0,
  excluded_amount BIGINT NOT NULL DEFAULT 0,
  bonus_amount BIGINT NOT NULL DEFAULT 0,
  taxable_bonus_amount BIGINT NOT NULL DEFAULT 0,
  tax_exempt INTEGER NOT NULL DEFAULT 0,
  tax_amount BIGINT NOT NULL DEFAULT 0,
  deduction_amount BIGINT NOT NULL DEFAULT 0,
  net_amount BIGINT NOT NULL DEFAULT 0,
  invoice_file TEXT,
  invoice_status TEXT,
  invoice_rejection_reason TEXT,
  invoice_generated INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX payroll_lines_member_key ON payroll_lines (statement_id, membership_id);
CREATE INDEX payroll_lines_membership_idx ON payroll_lines (membership_id);

-- kind: 'regular' (a completed class session, source_id = class_sessions.id) or 'extra_session'
-- (an approved extra session, source_id = extra_session_requests.id).
CREATE TABLE payroll_line_sessions (
  id BIGSERIAL PRIMARY KEY,
  line_id BIGINT NOT NULL REFERENCES payroll_lines (id),
  kind TEXT NOT NULL,
  source_id BIGINT NOT NULL,
  extra_type TEXT,
  session_date TEXT NOT NULL,
  start_minute INTEGER NOT NULL,
  end_minute INTEGER NOT NULL,
  classroom_name TEXT NOT NULL,
  course_name TEXT NOT NULL,
  hourly_rate BIGINT NOT NULL,
  amount BIGINT NOT NULL
);
CREATE UNIQUE INDEX payroll_line_sessions_key ON payroll_line_sessions (line_id, kind, source_id);

CREATE TABLE payroll_session_exclusions (
  id BIGSERIAL PRIMARY KEY,
  line_session_id BIGINT NOT NULL REFERENCES payroll_line_sessions (id),
  reason TEXT NOT NULL,
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX payroll_session_exclusions_key ON payroll_session_exclusions (line_session_id);

-- What a person owes the school and repays from his pay (an advance, a loan, a down payment on
-- salary, an attachment of earnings): `instalment` is what one month takes (null = the whole
-- balance at once). The balance is the total less what validated statements deducted.
CREATE TABLE payroll_deduction_sources (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  type TEXT NOT NULL,
  label TEXT,
  total_amount BIGINT NOT NULL,
  instalment BIGINT,
  first_year INTEGER NOT NULL,
  first_month INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'active',
  created_at BIGINT NOT NULL
);
CREATE INDEX payroll_deduction_sources_member_idx ON payroll_deduction_sources (membership_id, status);

CREATE TABLE payroll_line_deductions (
  id BIGSERIAL PRIMARY KEY,
  line_id BIGINT NOT NULL REFERENCES payroll_lines (id),
  source_id BIGINT NOT NULL REFERENCES payroll_deduction_sources (id),
  amount BIGINT NOT NULL
);
CREATE UNIQUE INDEX payroll_line_deductions_key ON payroll_line_deductions (line_id, source_id);

-- A bonus paid with one month's pay; taxable = added to the taxed base, else paid net.
CREATE TABLE payroll_bonuses (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  year INTEGER NOT NULL,
  month INTEGER NOT NULL,
  amount BIGINT NOT NULL,
  taxable INTEGER NOT NULL DEFAULT 1,
  label TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  created_at BIGINT NOT NULL
);
CREATE INDEX payroll_bonuses_member_idx ON payroll_bonuses (membership_id, year, month);

-- attachments: stored upload names, one per line of the text.
CREATE TABLE payroll_line_payments (
  id BIGSERIAL PRIMARY KEY,
  line_id BIGINT NOT NULL REFERENCES payroll_lines (id),
  amount BIGINT NOT NULL,
  paid_at TEXT NOT NULL,
  method TEXT NOT NULL,
  attachments TEXT NOT NULL DEFAULT '',
  recorded_by BIGINT REFERENCES users (id),
  cancelled INTEGER NOT NULL DEFAULT 0,
  cancelled_by BIGINT REFERENCES users (id),
  cancelled_at BIGINT,
  created_at BIGINT NOT NULL
);
CREATE INDEX payroll_line_payments_line_idx ON payroll_line_payments (line_id);

CREATE TABLE payroll_tax_remittances (
  id BIGSERIAL PRIMARY KEY,
  statement_id BIGINT NOT NULL REFERENCES payroll_statements (id),
  amount BIGINT NOT NULL,
  paid_at TEXT NOT NULL,
  method TEXT NOT NULL,
  notes TEXT,
  attachments TEXT NOT NULL DEFAULT '',
  recorded_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX payroll_tax_remittances_statement_key ON payroll_tax_remittances (statement_id);
