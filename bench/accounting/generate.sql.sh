#!/usr/bin/env bash
# Prints the SQL that gives the demo school Les Lauriers (year 2026-2027) a year of accounting on top of
# the enrolment benchmark's 100,000 fee payments (its generate.sql.sh, printed first): 20,000 expenses
# from its suppliers and 5,000 other revenues (gifts from its donors and sales to its clients), spread
# over the year's months and tied to its budget lines, then refreshes the statistics.
# $1: sqlite | postgres.
engine=$1
here="$(cd "$(dirname "$0")" && pwd)"
# The fee payments, their running totals and the statistics (sets the engine's ANALYZE at its end).
bash "$here/../enrolment/generate.sql.sh" "$engine" | grep -v -e '^ANALYZE;$' -e '^VACUUM ANALYZE;$'
if [ "$engine" = sqlite ]; then analyze="ANALYZE;"; else analyze="VACUUM ANALYZE;"; fi
# A day of the year from 1 September 2026 on for row i (115 days, as the fee payments).
day() { if [ "$engine" = sqlite ]; then echo "date('2026-09-01', '+' || ($1 % 115) || ' days')";
        else echo "to_char(DATE '2026-09-01' + ($1 % 115), 'YYYY-MM-DD')"; fi; }
cat <<SQL
BEGIN;
CREATE TEMPORARY TABLE bench_year AS SELECT id FROM academic_years WHERE start_year = 2026;
CREATE TEMPORARY TABLE bench_suppliers AS
  SELECT id, ROW_NUMBER() OVER (ORDER BY id) - 1 AS k FROM accounting_parties WHERE school_id = 1 AND kind = 'supplier';
CREATE TEMPORARY TABLE bench_lines AS
  SELECT l.id, l.category, ROW_NUMBER() OVER (PARTITION BY l.category ORDER BY l.id) - 1 AS k
    FROM budget_lines l JOIN budgets b ON b.id = l.budget_id
   WHERE b.school_id = 1 AND b.year_id = (SELECT id FROM bench_year) AND l.auto_source IS NULL;
INSERT INTO expenses (school_id, academic_year_id, expense_date, supplier_id, product_name, quantity, unit_price,
                      amount, amount_paid, operation_account_id, budget_line_id, reference, notes, created_at, updated_at)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
SELECT 1, (SELECT id FROM bench_year), $(day n.i), s.id, 'Article ' || (n.i % 97), 1 + n.i % 5, 1000 + (n.i % 40) * 250,
       (1 + n.i % 5) * (1000 + (n.i % 40) * 250), 0, NULL,
       (SELECT id FROM bench_lines WHERE category = 'expense'
         AND k = n.i % (SELECT COUNT(*) FROM bench_lines WHERE category = 'expense')),
       NULL, NULL, 1788220800 + n.i * 500, 1788220800 + n.i * 500
  FROM n JOIN bench_suppliers s ON s.k = n.i % (SELECT COUNT(*) FROM bench_suppliers);
INSERT INTO recettes (school_id, year_id, type, label, amount, received_on, method, reference, notes, budget_line_id,
                      operation_account_id, treasury_account_id, client_id, donor_id, receipt_number, search_key,
                      created_by, created_at, updated_at)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
SELECT 1, (SELECT id FROM bench_year), CASE WHEN n.i % 3 = 0 THEN 'don' ELSE 'vente' END,
       CASE WHEN n.i % 3 = 0 THEN 'Don ' ELSE 'Vente ' END || n.i, 5000 + (n.i % 30) * 1000, $(day n.i * 7),
       CASE n.i % 4 WHEN 0 THEN 'cash' WHEN 1 THEN 'momo' WHEN 2 THEN 'check' ELSE 'bank_transfer' END, NULL, NULL,
       (SELECT id FROM bench_lines WHERE category = 'revenue'
         AND k = n.i % (SELECT COUNT(*) FROM bench_lines WHERE category = 'revenue')),
       NULL, NULL,
       CASE WHEN n.i % 3 = 0 THEN NULL ELSE (SELECT MIN(id) FROM accounting_parties WHERE school_id = 1 AND kind = 'client') END,
       CASE WHEN n.i % 3 = 0 THEN (SELECT MIN(id) FROM donors WHERE school_id = 1) ELSE NULL END,
       'BENCH-' || n.i, 'bench recette ' || n.i, NULL, 1788220800 + n.i * 2000, 1788220800 + n.i * 2000
  FROM n;
COMMIT;
$analyze
SQL
