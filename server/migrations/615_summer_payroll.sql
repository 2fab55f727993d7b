-- Summer-course pay statements are pay statements of their own kind: one per summer period
-- (summer_period_id set, month 0), whose lines are the hourly pay of the summer sessions held. The
-- monthly key now covers monthly statements only; a summer period has at most one live statement.
ALTER TABLE payroll_statements ADD COLUMN summer_period_id BIGINT REFERENCES summer_course_periods (id);
DROP INDEX payroll_statements_month_key;
CREATE UNIQUE INDEX payroll_statements_month_key ON payroll_statements (school_id, year, month)
  WHERE status <> 'cancelled' AND summer_period_id IS NULL;
CREATE UNIQUE INDEX payroll_statements_summer_key ON payroll_statements (summer_period_id)
  WHERE status <> 'cancelled' AND summer_period_id IS NOT NULL;
