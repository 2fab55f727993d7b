#!/usr/bin/env bash
# Prints the SQL that adds to the demo school Les Lauriers a class of 40 students registered for the year
# in progress, with ten weekly slots of the demo teacher (two a day, Monday to Friday, 17:00 to 19:00),
# and raises the school's fees far above what the benchmark pays. $1: sqlite | postgres.
if [ "$1" = sqlite ]; then analyze="ANALYZE;"; else analyze="VACUUM ANALYZE;"; fi
cat <<SQL
BEGIN;
UPDATE classroom_fees SET tuition_fee = 1000000000 WHERE classroom_id IN (SELECT id FROM classrooms WHERE school_id = 1);
INSERT INTO classrooms (id, school_id, level, section, name, full_name, sort_key, created_at, updated_at)
  VALUES (200000, 1, '6e', 'Z', '6e Z', '6ème Z (banc d''essai)', '09-Z', 0, 0);
INSERT INTO students (school_id, id_number, educmaster_number, firstname, lastname, birth_at, birth_in, phone,
                      identity_key, search_key, created_at)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
SELECT 1, 'SES-' || i, NULL, 'Prenom' || i, 'Nom' || i, '2013-01-01', 'Cotonou', NULL,
       'sessions-bench|' || i, 'nom' || i || ' prenom' || i || ' ses-' || i, 0 FROM n;
INSERT INTO registrations (school_id, year_id, classroom_id, student_id, status, is_new, created_at, sort_key)
SELECT 1, (SELECT id FROM academic_years WHERE in_progress = 1), 200000, s.id, 'active', 1, 0, s.search_key
  FROM students s WHERE s.identity_key LIKE 'sessions-bench|%';
INSERT INTO timetable_entries (id, school_id, academic_year_id, classroom_id, course_id, membership_id, day_of_week,
                               start_minute, end_minute, created_at)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
SELECT 200000 + i, 1, (SELECT id FROM academic_years WHERE in_progress = 1), 200000,
       (SELECT id FROM courses ORDER BY id LIMIT 1), m.id, 1 + i / 2, 1020 + (i % 2) * 60, 1080 + (i % 2) * 60, 0
  FROM n, memberships m JOIN users u ON u.id = m.user_id
 WHERE u.email = 'enseignant@lauriers.test' AND m.school_id = 1;
COMMIT;
$analyze
SQL
