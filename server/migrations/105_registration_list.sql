-- The registration list is read in the student's order (`students.search_key`) one page at a time.
-- The registration keeps a copy of that key so that a page's ids come from one index, without
-- visiting the students: enrolment::setStudentSearchKey writes both.
ALTER TABLE registrations ADD COLUMN sort_key TEXT NOT NULL DEFAULT '';
UPDATE registrations SET sort_key = (SELECT s.search_key FROM students s WHERE s.id = registrations.student_id);
CREATE INDEX registrations_list_idx ON registrations (school_id, year_id, sort_key, id, classroom_id, status);
