-- A fee payment started on the public payment page: its pending payment (fee_payments), the
-- checkout id given to the provider, and the provider's transaction id once it has notified us.
CREATE TABLE online_payments (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  registration_id BIGINT NOT NULL REFERENCES registrations (id),
  payment_id BIGINT NOT NULL REFERENCES fee_payments (id),
  provider TEXT NOT NULL,
  checkout TEXT NOT NULL,
  transaction_id TEXT,
  amount BIGINT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX online_payments_checkout_key ON online_payments (checkout);
CREATE UNIQUE INDEX online_payments_transaction_key ON online_payments (provider, transaction_id);
