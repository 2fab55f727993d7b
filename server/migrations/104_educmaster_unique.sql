-- An Educmaster number names one student of a school. Numbers given twice before this rule stay on
-- the student who had them first; the later students' copies are cleared so that they can be entered
-- again correctly.
UPDATE students SET educmaster_number = NULL
WHERE educmaster_number IS NOT NULL AND EXISTS (
  SELECT 1 FROM students o
  WHERE o.school_id = students.school_id AND o.educmaster_number = students.educmaster_number AND o.id < students.id);
DROP INDEX students_educmaster_idx;
CREATE UNIQUE INDEX students_educmaster_key ON students (school_id, educmaster_number);
