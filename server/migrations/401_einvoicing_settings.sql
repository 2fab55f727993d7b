-- A teacher's settings for standardised electronic invoices (one row per account, whatever the
-- school). The platform's access token is stored sealed (see common/sealed.hpp) and never answered.
-- The tax identifier (IFU) stays on teacher_profiles.
CREATE TABLE teacher_einvoicing_settings (
  user_id BIGINT PRIMARY KEY REFERENCES users (id),
  enabled INTEGER NOT NULL DEFAULT 0,
  token_sealed TEXT,
  rccm TEXT,
  nim TEXT,
  billing_address TEXT,
  billing_quartier TEXT,
  billing_domicile TEXT,
  billing_ville TEXT,
  updated_at BIGINT NOT NULL
);
