-- The books of money received and given (manual revenues, gifts paid to third parties) and the budget
-- they feed. Tuition payments stay in fee_payments; the revenue list and the ledger read both.

-- The catalogue of budget items, one for every school: type 'revenue' or 'expense', grouped by rubric.
CREATE TABLE budget_item_templates (
  id BIGSERIAL PRIMARY KEY,
  type TEXT NOT NULL,
  rubric TEXT,
  name TEXT NOT NULL,
  position INTEGER NOT NULL
);
CREATE UNIQUE INDEX budget_item_templates_name_key ON budget_item_templates (type, name);

INSERT INTO budget_item_templates (type, rubric, name, position) VALUES
  ('revenue', 'Scolarité', 'Frais de scolarité', 1),
  ('revenue', 'Scolarité', 'Frais d''inscription', 2),
  ('revenue', 'Scolarité', 'Cours de vacances', 3),
  ('revenue', 'Ventes', 'Ventes de tenues', 4),
  ('revenue', 'Ventes', 'Ventes de fournitures', 5),
  ('revenue', 'Ventes', 'Cantine', 6),
  ('revenue', 'Dons et subventions', 'Dons de l''association des parents', 7),
  ('revenue', 'Dons et subventions', 'Subventions publiques', 8),
  ('revenue', NULL, 'Autres recettes', 9),
  ('expense', 'Personnel', 'Salaires des enseignants', 1),
  ('expense', 'Personnel', 'Salaires du personnel administratif', 2),
  ('expense', 'Personnel', 'Primes et indemnités', 3),
  ('expense', 'Fonctionnement', 'Eau et électricité', 4),
  ('expense', 'Fonctionnement', 'Fournitures de bureau', 5),
  ('expense', 'Fonctionnement', 'Télécommunications et internet', 6),
  ('expense', 'Fonctionnement', 'Missions et déplacements', 7),
  ('expense', 'Patrimoine', 'Loyers', 8),
  ('expense', 'Patrimoine', 'Entretien et réparations', 9),
  ('expense', 'Patrimoine', 'Équipements et mobilier', 10),
  ('expense', 'Social', 'Aides et dons accordés', 11),
  ('expense', NULL, 'Autres dépenses', 12);

-- One budget per school and year.
CREATE TABLE budgets (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  title TEXT NOT NULL,
  description TEXT,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX budgets_school_year_key ON budgets (school_id, year_id);

-- A line of a budget: its category is its template's type. auto_source 'tuition' (revenue lines only,
-- one per budget) makes the line's realised amount the tuition collected in the year.
CREATE TABLE budget_lines (
  id BIGSERIAL PRIMARY KEY,
  budget_id BIGINT NOT NULL REFERENCES budgets (id),
  template_id BIGINT NOT NULL REFERENCES budget_item_templates (id),
  category TEXT NOT NULL,
  planned_amount BIGINT NOT NULL,
  notes TEXT,
  auto_source TEXT,
  created_at BIGINT NOT NULL
);
CREATE INDEX budget_lines_budget_idx ON budget_lines (budget_id, id);
CREATE UNIQUE INDEX budget_lines_tuition_key ON budget_lines (budget_id) WHERE auto_source = 'tuition';

-- A revenue recorded by hand: type 'don' (a gift received, from a donor) or 'vente' (a sale, to a
-- client). received_on is the school-local date; receipt_number is numbered per school and year.
-- search_key: label, reference, receipt number and the payer's name, folded (lower case, no accents).
CREATE TABLE recettes (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  type TEXT NOT NULL,
  label TEXT NOT NULL,
  amount BIGINT NOT NULL,
  received_on TEXT NOT NULL,
  method TEXT,
  reference TEXT,
  notes TEXT,
  budget_line_id BIGINT REFERENCES budget_lines (id),
  operation_account_id BIGINT REFERENCES operation_accounts (id),
  treasury_account_id BIGINT REFERENCES operation_accounts (id),
  client_id BIGINT REFERENCES accounting_parties (id),
  donor_id BIGINT REFERENCES donors (id),
  receipt_number TEXT NOT NULL,
  search_key TEXT NOT NULL,
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX recettes_receipt_key ON recettes (school_id, receipt_number);
CREATE INDEX recettes_list_idx ON recettes (school_id, year_id, received_on);
CREATE INDEX recettes_budget_line_idx ON recettes (budget_line_id);

-- A gift paid by the school to a third party. beneficiary_type: 'student', 'parent', 'teacher',
-- 'staff', 'other' (a person: firstname and lastname) or 'organization', 'company' (company_name).
CREATE TABLE external_donations (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  beneficiary_type TEXT NOT NULL,
  beneficiary_company_name TEXT,
  beneficiary_firstname TEXT,
  beneficiary_lastname TEXT,
  beneficiary_phone TEXT,
  beneficiary_email TEXT,
  beneficiary_address TEXT,
  beneficiary_id_number TEXT,
  purpose TEXT NOT NULL,
  amount BIGINT NOT NULL,
  paid_on TEXT NOT NULL,
  method TEXT,
  reference TEXT,
  notes TEXT,
  budget_line_id BIGINT REFERENCES budget_lines (id),
  operation_account_id BIGINT REFERENCES operation_accounts (id),
  treasury_account_id BIGINT REFERENCES operation_accounts (id),
  receipt_number TEXT NOT NULL,
  search_key TEXT NOT NULL,
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX external_donations_receipt_key ON external_donations (school_id, receipt_number);
CREATE INDEX external_donations_list_idx ON external_donations (school_id, year_id, paid_on);
CREATE INDEX external_donations_budget_line_idx ON external_donations (budget_line_id);
