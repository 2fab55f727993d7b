-- The HR operations of a school's pay: down payments on a month's pay ('accompte'), salary advances
-- ('avance'), staff loans ('pret'), withholdings on salary ('opposition') and bonuses ('prime'). Each names
-- one person paid by the school: a teacher (membership_id) or an employee (employee_id). Operations are
-- never edited: they are cancelled with a reason and keep their row.
-- status: 'paid' (accompte, avance, pret: the money left a treasury account) or 'active' (opposition,
-- prime), then 'cancelled'. month/year: the payslip of an accompte or a prime, the first repayment of a
-- loan. The pay statements read these through payroll_deduction_sources and payroll_bonuses, whose rows
-- an operation owns (deduction_source_id, bonus_id).
CREATE TABLE hr_operations (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  kind TEXT NOT NULL,
  membership_id BIGINT REFERENCES memberships (id),
  employee_id BIGINT REFERENCES employees (id),
  amount BIGINT NOT NULL,
  status TEXT NOT NULL,
  op_date TEXT,
  month INTEGER,
  year INTEGER,
  instalments INTEGER,
  instalment_amount BIGINT,
  opposition_type TEXT,
  reason TEXT,
  is_taxable INTEGER NOT NULL DEFAULT 0,
  treasury_account_id BIGINT REFERENCES operation_accounts (id),
  observations TEXT,
  deduction_source_id BIGINT REFERENCES payroll_deduction_sources (id),
  bonus_id BIGINT REFERENCES payroll_bonuses (id),
  cancellation_reason TEXT,
  cancelled_at BIGINT,
  cancelled_by BIGINT REFERENCES users (id),
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL
);
CREATE INDEX hr_operations_list_idx ON hr_operations (school_id, kind, academic_year_id, status);
CREATE INDEX hr_operations_employee_idx ON hr_operations (employee_id);

-- The money an accompte, avance or prêt took out of a treasury account; cancelled with its operation.
CREATE TABLE hr_disbursements (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  operation_id BIGINT NOT NULL REFERENCES hr_operations (id),
  treasury_account_id BIGINT NOT NULL REFERENCES operation_accounts (id),
  amount BIGINT NOT NULL,
  paid_on TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'booked',
  created_at BIGINT NOT NULL,
  cancelled_at BIGINT
);
CREATE UNIQUE INDEX hr_disbursements_operation_key ON hr_disbursements (operation_id);
CREATE INDEX hr_disbursements_account_idx ON hr_disbursements (school_id, treasury_account_id, status);
