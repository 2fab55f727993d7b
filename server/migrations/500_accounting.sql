-- What every accounting book shares: the catalogue of operation accounts (one list for every school),
-- a school's clients and suppliers, its donors, its non-teaching employees, and the documents attached
-- to an accounting record. The books themselves (revenues, gifts, expenses, missions, budget, HR
-- operations) have their own tables and name these.

-- category: 'revenue', 'expense' or 'treasury' (a cash box or a bank account money goes through).
CREATE TABLE operation_accounts (
  id BIGSERIAL PRIMARY KEY,
  category TEXT NOT NULL,
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  position INTEGER NOT NULL
);
CREATE UNIQUE INDEX operation_accounts_code_key ON operation_accounts (category, code);

INSERT INTO operation_accounts (category, code, name, position) VALUES
  ('treasury', '571', 'Caisse principale', 1),
  ('treasury', '5711', 'Caisse de l''économat', 2),
  ('treasury', '521', 'Banque', 3),
  ('treasury', '5215', 'Mobile money', 4),
  ('revenue', '706', 'Frais de scolarité', 1),
  ('revenue', '7061', 'Frais d''inscription', 2),
  ('revenue', '7062', 'Cours de vacances', 3),
  ('revenue', '707', 'Ventes de fournitures et tenues', 4),
  ('revenue', '7071', 'Cantine', 5),
  ('revenue', '7072', 'Transport scolaire', 6),
  ('revenue', '754', 'Dons et libéralités reçus', 7),
  ('revenue', '758', 'Produits divers', 8),
  ('expense', '601', 'Achats de fournitures scolaires', 1),
  ('expense', '6051', 'Eau', 2),
  ('expense', '6052', 'Électricité', 3),
  ('expense', '6055', 'Fournitures de bureau', 4),
  ('expense', '6061', 'Carburant', 5),
  ('expense', '618', 'Frais de mission et déplacements', 6),
  ('expense', '622', 'Loyers', 7),
  ('expense', '624', 'Entretien et réparations', 8),
  ('expense', '628', 'Télécommunications et internet', 9),
  ('expense', '632', 'Honoraires', 10),
  ('expense', '658', 'Dons et libéralités accordés', 11),
  ('expense', '661', 'Salaires du personnel', 12),
  ('expense', '668', 'Autres charges', 13);

-- kind: 'client' (buys from the school) or 'supplier' (sells to it). A party is never deleted: it is
-- deactivated, stays on the records that name it and leaves the choice lists.
-- person_type: 'physical' or 'legal'.
CREATE TABLE accounting_parties (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  kind TEXT NOT NULL,
  name TEXT NOT NULL,
  person_type TEXT NOT NULL DEFAULT 'legal',
  phone TEXT,
  email TEXT,
  address TEXT,
  tax_id TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX accounting_parties_school_idx ON accounting_parties (school_id, kind, is_active);

-- Who gives to the school. person_type 'physical' (firstname, lastname) or 'legal' (company_name).
CREATE TABLE donors (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  person_type TEXT NOT NULL,
  firstname TEXT,
  lastname TEXT,
  company_name TEXT,
  phone TEXT,
  created_at BIGINT NOT NULL
);
CREATE INDEX donors_school_idx ON donors (school_id);

-- Non-teaching staff paid by the school (teachers are paid through their memberships).
-- contract_type: 'cdi', 'cdd', 'stage', 'consultant', 'temporaire'. tax_rate_hundredths: null = not
-- taxed, else the rate in hundredths of a percent (525 = 5.25 %).
CREATE TABLE employees (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  firstname TEXT NOT NULL,
  lastname TEXT NOT NULL,
  position TEXT NOT NULL DEFAULT '',
  contract_type TEXT NOT NULL DEFAULT 'cdi',
  base_salary BIGINT NOT NULL DEFAULT 0,
  tax_rate_hundredths INTEGER,
  address TEXT,
  phone TEXT,
  ifu_number TEXT,
  is_cnss_registered INTEGER NOT NULL DEFAULT 0,
  cnss_number TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX employees_school_idx ON employees (school_id, is_active);

-- A document attached to an accounting record: owner_kind 'recette', 'donation_externe', 'depense' or
-- 'mission', owner_id the record's id in its own table; upload_name names the stored file (uploads).
CREATE TABLE accounting_attachments (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  owner_kind TEXT NOT NULL,
  owner_id BIGINT NOT NULL,
  upload_name TEXT NOT NULL REFERENCES uploads (name),
  original_name TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX accounting_attachments_owner_idx ON accounting_attachments (owner_kind, owner_id);
