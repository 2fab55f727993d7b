-- What the school spends: purchases from suppliers (expenses) paid in one or several payments, the
-- AIB withholdings booked with those payments, and staff missions paid at once.

-- An expense: quantity x unit price bought from a supplier on a date. amount_paid is the sum of its
-- payments, kept in the transaction that adds or removes one (under a lock on the expense row).
-- budget_line_id names a line of the school's budget for the year, when there is one.
CREATE TABLE expenses (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  expense_date TEXT NOT NULL,
  supplier_id BIGINT NOT NULL REFERENCES accounting_parties (id),
  product_name TEXT NOT NULL,
  quantity BIGINT NOT NULL,
  unit_price BIGINT NOT NULL,
  amount BIGINT NOT NULL,
  amount_paid BIGINT NOT NULL DEFAULT 0,
  operation_account_id BIGINT REFERENCES operation_accounts (id),
  budget_line_id BIGINT,
  reference TEXT,
  notes TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX expenses_school_year_idx ON expenses (school_id, academic_year_id, expense_date);

-- paid_at: the school's local date and time as typed ("2026-11-03T14:30").
CREATE TABLE expense_payments (
  id BIGSERIAL PRIMARY KEY,
  expense_id BIGINT NOT NULL REFERENCES expenses (id) ON DELETE CASCADE,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  amount BIGINT NOT NULL,
  paid_at TEXT NOT NULL,
  treasury_account_id BIGINT NOT NULL REFERENCES operation_accounts (id),
  reference TEXT,
  created_at BIGINT NOT NULL
);
CREATE INDEX expense_payments_expense_idx ON expense_payments (expense_id);

-- AIB booked with an expense payment: type 'withheld' (the school keeps it from what it pays) or
-- 'invoiced' (the supplier's invoice carries it). rate_hundredths: the rate in hundredths of a percent
-- (550 = 5.5 %), null when not given. Removed with its payment.
CREATE TABLE aib_records (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  payment_id BIGINT NOT NULL REFERENCES expense_payments (id) ON DELETE CASCADE,
  expense_id BIGINT NOT NULL REFERENCES expenses (id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  amount BIGINT NOT NULL,
  rate_hundredths INTEGER,
  created_at BIGINT NOT NULL
);
CREATE INDEX aib_records_school_year_idx ON aib_records (school_id, academic_year_id, type);
CREATE INDEX aib_records_payment_idx ON aib_records (payment_id);

-- A staff mission: its missionary (a teacher by membership, or an employee), its four cost items and
-- their sum, paid at once on paid_at (a date). reference is made by the server, numbered per school
-- and year; external_reference is the one the user typed. method: a payment method code or null.
CREATE TABLE missions (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  type TEXT NOT NULL,
  object TEXT NOT NULL,
  reference TEXT NOT NULL,
  external_reference TEXT,
  beneficiary_type TEXT NOT NULL,
  beneficiary_id BIGINT NOT NULL,
  location TEXT NOT NULL,
  itinerary TEXT,
  departure_date TEXT NOT NULL,
  return_date TEXT NOT NULL,
  transportation_mode TEXT,
  missionary_id_document TEXT,
  transport_cost BIGINT NOT NULL,
  food_cost BIGINT NOT NULL,
  accommodation_cost BIGINT NOT NULL,
  communication_cost BIGINT NOT NULL,
  amount BIGINT NOT NULL,
  method TEXT,
  budget_line_id BIGINT,
  operation_account_id BIGINT REFERENCES operation_accounts (id),
  treasury_account_id BIGINT REFERENCES operation_accounts (id),
  paid_at TEXT NOT NULL,
  notes TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX missions_school_year_idx ON missions (school_id, academic_year_id, paid_at);
CREATE UNIQUE INDEX missions_reference_key ON missions (school_id, reference);
