-- Payment lists filtered by method, or by status and method, page through an index.
CREATE INDEX fee_payments_method_idx ON fee_payments (school_id, year_id, method, created_at, id);
CREATE INDEX fee_payments_status_method_idx ON fee_payments (school_id, year_id, status, method, created_at, id);
