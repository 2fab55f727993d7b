#!/usr/bin/env bash
# Prints the SQL that adds 100,000 students, each registered for 2026-2027, to the demo school Les
# Lauriers, spread over its classes (one in twenty cancelled), then refreshes the statistics.
# $1: sqlite | postgres.
if [ "$1" = sqlite ]; then analyze="ANALYZE;"; else analyze="VACUUM ANALYZE;"; fi
cat <<SQL
BEGIN;
INSERT INTO students (school_id, id_number, educmaster_number, firstname, lastname, birth_at, birth_in, phone,
                      identity_key, search_key, created_at)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
SELECT 1, 'BEN-' || i, NULL, 'Prenom' || (i % 997), 'Nom' || (i % 9973), '2012-01-01', 'Cotonou', NULL,
       'bench|' || i, 'nom' || (i % 9973) || ' prenom' || (i % 997) || ' ben-' || i, 0
  FROM n;
CREATE TEMPORARY TABLE bench_classes AS
  SELECT id, ROW_NUMBER() OVER (ORDER BY id) - 1 AS k FROM classrooms WHERE school_id = 1;
INSERT INTO registrations (school_id, year_id, classroom_id, student_id, status, is_new, created_at, sort_key)
SELECT 1, (SELECT id FROM academic_years WHERE start_year = 2026), c.id, s.id,
       CASE WHEN s.id % 20 = 0 THEN 'cancelled' ELSE 'active' END, 1, 0, s.search_key
  FROM students s JOIN bench_classes c ON c.k = s.id % (SELECT COUNT(*) FROM bench_classes)
 WHERE s.identity_key LIKE 'bench|%';
COMMIT;
$analyze
SQL
