-- What the accounting overview and the general ledger read, so that a year of 100,000 payments costs a
-- page, not the year.
-- The ledger's page of completed fee payments, newest first (day, then time paid, then id).
CREATE INDEX fee_payments_books_idx ON fee_payments (school_id, year_id, status, local_day, (COALESCE(paid_at, created_at)), id);
-- Manual revenues in the ledger's order (day, then time recorded, then id).
DROP INDEX recettes_list_idx;
CREATE INDEX recettes_books_idx ON recettes (school_id, year_id, received_on, created_at, id);
-- Expenses summed by month and budget line (the advanced overview and the budget).
CREATE INDEX expenses_books_idx ON expenses (school_id, academic_year_id, expense_date, budget_line_id, amount);
