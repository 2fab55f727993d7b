-- Employees on pay statements: a line, a deduction source or a bonus names either a teacher's
-- membership or an employee. An employee line is taxed at the employee's own rate
-- (tax_rate_hundredths, 0 = untaxed); a teacher line keeps null there and takes the statement's rate.
-- A recurring deduction source (an opposition repeated every month) takes its amount each month.
ALTER TABLE payroll_lines ALTER COLUMN membership_id DROP NOT NULL;
ALTER TABLE payroll_lines ADD COLUMN employee_id BIGINT REFERENCES employees (id);
ALTER TABLE payroll_lines ADD COLUMN tax_rate_hundredths INTEGER;
CREATE UNIQUE INDEX payroll_lines_employee_key ON payroll_lines (statement_id, employee_id);
ALTER TABLE payroll_deduction_sources ALTER COLUMN membership_id DROP NOT NULL;
ALTER TABLE payroll_deduction_sources ADD COLUMN employee_id BIGINT REFERENCES employees (id);
ALTER TABLE payroll_deduction_sources ADD COLUMN recurring INTEGER NOT NULL DEFAULT 0;
CREATE INDEX payroll_deduction_sources_employee_idx ON payroll_deduction_sources (employee_id, status);
ALTER TABLE payroll_bonuses ALTER COLUMN membership_id DROP NOT NULL;
ALTER TABLE payroll_bonuses ADD COLUMN employee_id BIGINT REFERENCES employees (id);
CREATE INDEX payroll_bonuses_employee_idx ON payroll_bonuses (employee_id, year, month);
