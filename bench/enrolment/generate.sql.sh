#!/usr/bin/env bash
# Prints the SQL that adds 100,000 fee payments to the demo school Les Lauriers (year 2026-2027),
# spread over its registrations, then rebuilds the running totals and the statistics. $1: sqlite | postgres.
engine=$1
if [ "$engine" = sqlite ]; then
  day="date(created_at + 3600, 'unixepoch')"
  analyze="ANALYZE;"
else
  day="to_char(to_timestamp(created_at + 3600) AT TIME ZONE 'UTC', 'YYYY-MM-DD')"
  # VACUUM also marks the pages all-visible, so that index-only scans stay off the table.
  analyze="VACUUM ANALYZE;"
fi
cat <<SQL
BEGIN;
-- Room for every payment: the measured school's fees are raised far above what is paid.
UPDATE classroom_fees SET tuition_fee = 1000000000
 WHERE classroom_id IN (SELECT id FROM classrooms WHERE school_id = 1);
CREATE TEMPORARY TABLE bench_regs AS
  SELECT id, ROW_NUMBER() OVER (ORDER BY id) - 1 AS k FROM registrations
   WHERE school_id = 1 AND year_id = (SELECT id FROM academic_years WHERE start_year = 2026);
INSERT INTO fee_payments (school_id, year_id, registration_id, reference, amount, method, status, paid_at,
                          local_day, payer, external_reference, cashier_id, created_at)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
SELECT 1, (SELECT id FROM academic_years WHERE start_year = 2026), r.id, 'BEN-' || n.i, 1000 + (n.i % 50) * 500,
       CASE n.i % 4 WHEN 0 THEN 'cash' WHEN 1 THEN 'momo' WHEN 2 THEN 'check' ELSE 'bank_transfer' END,
       CASE WHEN n.i % 50 = 0 THEN 'pending' ELSE 'completed' END,
       CASE WHEN n.i % 50 = 0 THEN NULL ELSE 1788220800 + n.i * 100 END,
       '', NULL, NULL, NULL, 1788220800 + n.i * 100
  FROM n JOIN bench_regs r ON r.k = n.i % (SELECT COUNT(*) FROM bench_regs);
UPDATE fee_payments SET local_day = $day WHERE local_day = '';
DELETE FROM fee_payment_totals;
INSERT INTO fee_payment_totals (school_id, year_id, local_day, status, method, amount, count)
  SELECT school_id, year_id, local_day, status, method, SUM(amount), COUNT(*) FROM fee_payments
   GROUP BY school_id, year_id, local_day, status, method;
-- Pages kept in memory by a running server are no longer valid.
INSERT INTO fee_payment_lists (school_id, year_id, revision) SELECT 1, id, 1 FROM academic_years WHERE start_year = 2026
  ON CONFLICT (school_id, year_id) DO UPDATE SET revision = fee_payment_lists.revision + 1;
COMMIT;
$analyze
SQL
