-- A summer registration names the school's student it is for (the student with the same identity, else
-- a student made for the child), so that the roll call, grades and completions of summer courses key on
-- students like those of the school year. Null until linked (registrations made before this migration
-- are linked by the first summer session or assessment of their period).
ALTER TABLE summer_course_registrations ADD COLUMN student_id BIGINT REFERENCES students (id);
CREATE INDEX summer_course_registrations_roster_idx ON summer_course_registrations (summer_classroom_id, status, student_id);
