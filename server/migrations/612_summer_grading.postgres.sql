-- Assessments and exercises of summer courses: each summer period owns a grading period of its own kind
-- ('summer'), hidden from the school year's period lists and report cards; its id is the period id the
-- teacher's summer views send. Grades of summer children carry no school-year registration.
ALTER TABLE grading_periods ADD COLUMN kind TEXT NOT NULL DEFAULT 'term';
ALTER TABLE summer_course_periods ADD COLUMN grading_period_id BIGINT REFERENCES grading_periods (id);
INSERT INTO grading_periods (academic_year_id, school_id, name, position, start_date, end_date, kind)
  SELECT year_id, school_id, 'Cours de vacances', 100, start_date, end_date, 'summer' FROM summer_course_periods;
UPDATE summer_course_periods SET grading_period_id = (SELECT g.id FROM grading_periods g
  WHERE g.academic_year_id = summer_course_periods.year_id AND g.school_id = summer_course_periods.school_id
  AND g.kind = 'summer');
ALTER TABLE assessment_grades ALTER COLUMN registration_id DROP NOT NULL;
