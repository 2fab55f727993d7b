#!/usr/bin/env bash
# Prints the SQL that turns the demo teacher's graded class and course of the current term into a class
# of 60 students with 12 assessments (6 tests of coefficients 1 and 2, 6 homeworks, out of 20) and
# every grade entered (one absence in 37), then refreshes the statistics. $1: sqlite | postgres.
if [ "$1" = sqlite ]; then analyze="ANALYZE;"; else analyze="VACUUM ANALYZE;"; fi
cat <<SQL
BEGIN;
CREATE TEMPORARY TABLE bench_class AS
  SELECT school_id, academic_year_id, classroom_id, course_id, period_id, membership_id FROM assessments ORDER BY id LIMIT 1;
INSERT INTO students (school_id, id_number, educmaster_number, firstname, lastname, birth_at, birth_in, phone,
                      identity_key, search_key, created_at)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
SELECT b.school_id, 'GRD-' || i, NULL, 'Prenom' || i, 'Nom' || i, '2012-01-01', 'Cotonou', NULL,
       'grading-bench|' || i, 'nom' || i || ' prenom' || i || ' grd-' || i, 0
  FROM n CROSS JOIN bench_class b
 WHERE i <= 60 - (SELECT COUNT(*) FROM registrations r JOIN bench_class c ON r.classroom_id = c.classroom_id
                   AND r.year_id = c.academic_year_id WHERE r.status = 'active');
INSERT INTO registrations (school_id, year_id, classroom_id, student_id, status, is_new, created_at, sort_key)
SELECT s.school_id, b.academic_year_id, b.classroom_id, s.id, 'active', 1, 0, s.search_key
  FROM students s, bench_class b WHERE s.identity_key LIKE 'grading-bench|%';
DELETE FROM assessment_grades WHERE assessment_id IN (SELECT a.id FROM assessments a JOIN bench_class b
  ON a.classroom_id = b.classroom_id AND a.course_id = b.course_id AND a.period_id = b.period_id);
DELETE FROM assessments WHERE id IN (SELECT a.id FROM assessments a JOIN bench_class b
  ON a.classroom_id = b.classroom_id AND a.course_id = b.course_id AND a.period_id = b.period_id);
INSERT INTO assessments (school_id, academic_year_id, classroom_id, course_id, period_id, category_id, membership_id,
                         title, date, max_grade, coefficient, description, created_by, created_at, updated_at)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
SELECT b.school_id, b.academic_year_id, b.classroom_id, b.course_id, b.period_id, cat.id, b.membership_id,
       CASE WHEN i <= 6 THEN 'Interrogation ' ELSE 'Devoir ' END || i, p.start_date, 2000,
       CASE WHEN i <= 6 THEN 100 + (i % 2) * 100 ELSE 100 END, NULL, NULL, 0, 0
  FROM n CROSS JOIN bench_class b
  JOIN classrooms cl ON cl.id = b.classroom_id
  JOIN grading_periods p ON p.id = b.period_id
  JOIN grading_policy_levels pl ON pl.school_id = b.school_id AND pl.academic_year_id = b.academic_year_id
   AND pl.level = cl.level
  JOIN assessment_categories cat ON cat.policy_id = pl.policy_id
   AND cat.slug = CASE WHEN i <= 6 THEN 'interro' ELSE 'devoir' END;
INSERT INTO assessment_grades (assessment_id, student_id, registration_id, value, is_absent, comment, updated_by, updated_at)
SELECT a.id, r.student_id, r.id,
       CASE WHEN (r.student_id + a.id) % 37 = 0 THEN NULL ELSE ((r.student_id * 7 + a.id * 3) % 21) * 100 END,
       CASE WHEN (r.student_id + a.id) % 37 = 0 THEN 1 ELSE 0 END, NULL, NULL, 0
  FROM assessments a JOIN bench_class b ON a.classroom_id = b.classroom_id AND a.course_id = b.course_id
   AND a.period_id = b.period_id
  JOIN registrations r ON r.classroom_id = b.classroom_id AND r.year_id = b.academic_year_id AND r.status = 'active';
COMMIT;
$analyze
SQL
