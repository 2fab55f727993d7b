-- Weekly slots (timetable entries): a teacher teaches a course to a class, to one of its sub-groups,
-- or to several classes at once (a joint course: one main slot and one guest slot per other class,
-- the guests pointing at the main slot). Times are minutes since midnight. A deleted slot keeps its
-- row (deleted_at) so that the sessions already held from it keep their slot. group_id names a
-- classroom_groups row without a foreign key: a sub-group may be deleted once no live slot names it,
-- and the deleted slots of its history then show no group.
CREATE TABLE timetable_entries (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  group_id BIGINT,
  course_id BIGINT NOT NULL REFERENCES courses (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  day_of_week INTEGER NOT NULL,
  start_minute INTEGER NOT NULL,
  end_minute INTEGER NOT NULL,
  hourly_rate BIGINT,
  joint_main_id BIGINT REFERENCES timetable_entries (id),
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL,
  deleted_at BIGINT,
  deleted_by BIGINT REFERENCES users (id)
);
CREATE INDEX timetable_entries_classroom_idx ON timetable_entries (classroom_id, academic_year_id, day_of_week);
CREATE INDEX timetable_entries_membership_idx ON timetable_entries (membership_id, academic_year_id, day_of_week);
CREATE INDEX timetable_entries_joint_idx ON timetable_entries (joint_main_id);
CREATE INDEX timetable_entries_group_idx ON timetable_entries (group_id);
