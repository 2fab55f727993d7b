-- A revision per school and year, raised in the transaction of every change to its fee payments:
-- the positions of list pages kept in memory are valid while it is unchanged.
CREATE TABLE fee_payment_lists (
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  revision BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (school_id, year_id)
);

-- A registration's payments newest first, with what balances, counts and searches read, so that
-- none of them visits the table.
DROP INDEX fee_payments_registration_idx;
CREATE INDEX fee_payments_registration_idx ON fee_payments (registration_id, created_at, id, status, method, amount);

-- The desk's takings of a day and a month, every year together.
CREATE INDEX fee_payment_totals_day_idx ON fee_payment_totals (school_id, local_day);
