-- Sessions of summer courses: a class session hangs either on a slot of the year's timetable or on a
-- slot of the summer courses (summer_slot_id), never both. Summer sessions are paid by the summer pay
-- statement, not by the monthly one.
ALTER TABLE class_sessions ALTER COLUMN timetable_entry_id DROP NOT NULL;
ALTER TABLE class_sessions ADD COLUMN summer_slot_id BIGINT REFERENCES summer_course_slots (id);
ALTER TABLE class_sessions ADD CONSTRAINT class_sessions_one_slot
  CHECK ((timetable_entry_id IS NULL) <> (summer_slot_id IS NULL));
CREATE UNIQUE INDEX class_sessions_summer_occurrence_key ON class_sessions (summer_slot_id, session_date)
  WHERE summer_slot_id IS NOT NULL;
