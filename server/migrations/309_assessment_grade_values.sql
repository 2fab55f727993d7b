-- The averages of a class read every grade of a course and term: with the value and the absence in
-- the index, the read never visits the table.
CREATE INDEX assessment_grades_values_idx ON assessment_grades (assessment_id, student_id, value, is_absent);
