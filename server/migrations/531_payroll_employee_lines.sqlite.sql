-- Employees on pay statements: a line, a deduction source or a bonus names either a teacher's
-- membership or an employee. An employee line is taxed at the employee's own rate
-- (tax_rate_hundredths, 0 = untaxed); a teacher line keeps null there and takes the statement's rate.
-- A recurring deduction source (an opposition repeated every month) takes its amount each month.
-- SQLite cannot drop a NOT NULL constraint: the three tables are copied, dropped and created again
-- with the same ids. The rows that name them are orphaned in between, which the deferred foreign key
-- checks allow until the rows are back (each insert into the parent settles its children).
PRAGMA defer_foreign_keys = ON;

CREATE TABLE payroll_lines_copy AS SELECT * FROM payroll_lines;
DROP TABLE payroll_lines;
CREATE TABLE payroll_lines (
  id INTEGER PRIMARY KEY,
  statement_id BIGINT NOT NULL REFERENCES payroll_statements (id),
  membership_id BIGINT REFERENCES memberships (id),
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
  created_at BIGINT NOT NULL,
  employee_id BIGINT REFERENCES employees (id),
  tax_rate_hundredths INTEGER
);
INSERT INTO payroll_lines (id, statement_id, membership_id, contract_id, contract_type, total_minutes, gross_amount,
  excluded_amount, bonus_amount, taxable_bonus_amount, tax_exempt, tax_amount, deduction_amount, net_amount,
  invoice_file, invoice_status, invoice_rejection_reason, invoice_generated, created_at)
  SELECT id, statement_id, membership_id, contract_id, contract_type, total_minutes, gross_amount, excluded_amount,
  bonus_amount, taxable_bonus_amount, tax_exempt, tax_amount, deduction_amount, net_amount, invoice_file,
  invoice_status, invoice_rejection_reason, invoice_generated, created_at FROM payroll_lines_copy;
DROP TABLE payroll_lines_copy;
CREATE UNIQUE INDEX payroll_lines_member_key ON payroll_lines (statement_id, membership_id);
CREATE INDEX payroll_lines_membership_idx ON payroll_lines (membership_id);
CREATE UNIQUE INDEX payroll_lines_employee_key ON payroll_lines (statement_id, employee_id);

CREATE TABLE payroll_deduction_sources_copy AS SELECT * FROM payroll_deduction_sources;
DROP TABLE payroll_deduction_sources;
CREATE TABLE payroll_deduction_sources (
  id INTEGER PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  membership_id BIGINT REFERENCES memberships (id),
  type TEXT NOT NULL,
  label TEXT,
  total_amount BIGINT NOT NULL,
  instalment BIGINT,
  first_year INTEGER NOT NULL,
  first_month INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'active',
  created_at BIGINT NOT NULL,
  employee_id BIGINT REFERENCES employees (id),
  recurring INTEGER NOT NULL DEFAULT 0
);
INSERT INTO payroll_deduction_sources (id, school_id, membership_id, type, label, total_amount, instalment, first_year,
  first_month, status, created_at)
  SELECT id, school_id, membership_id, type, label, total_amount, instalment, first_year, first_month, status, created_at
  FROM payroll_deduction_sources_copy;
DROP TABLE payroll_deduction_sources_copy;
CREATE INDEX payroll_deduction_sources_member_idx ON payroll_deduction_sources (membership_id, status);
CREATE INDEX payroll_deduction_sources_employee_idx ON payroll_deduction_sources (employee_id, status);

CREATE TABLE payroll_bonuses_copy AS SELECT * FROM payroll_bonuses;
DROP TABLE payroll_bonuses;
CREATE TABLE payroll_bonuses (
  id INTEGER PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  membership_id BIGINT REFERENCES memberships (id),
  year INTEGER NOT NULL,
  month INTEGER NOT NULL,
  amount BIGINT NOT NULL,
  taxable INTEGER NOT NULL DEFAULT 1,
  label TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  created_at BIGINT NOT NULL,
  employee_id BIGINT REFERENCES employees (id)
);
INSERT INTO payroll_bonuses (id, school_id, membership_id, year, month, amount, taxable, label, status, created_at)
  SELECT id, school_id, membership_id, year, month, amount, taxable, label, status, created_at FROM payroll_bonuses_copy;
DROP TABLE payroll_bonuses_copy;
CREATE INDEX payroll_bonuses_member_idx ON payroll_bonuses (membership_id, year, month);
CREATE INDEX payroll_bonuses_employee_idx ON payroll_bonuses (employee_id, year, month);
