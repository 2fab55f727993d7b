-- A teacher's request to cancel one occurrence of one of his slots. timetable_entry_id is the slot he
-- named; main_entry_id the slot a session of it hangs on (a joint course's main slot, else the same).
-- Once approved, the occurrence goes to cancelled_occurrences under main_entry_id.
-- status: pending | approved | rejected | cancelled (withdrawn by the teacher).
CREATE TABLE session_cancellation_requests (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  academic_year_id BIGINT NOT NULL REFERENCES academic_years (id),
  membership_id BIGINT NOT NULL REFERENCES memberships (id),
  timetable_entry_id BIGINT NOT NULL REFERENCES timetable_entries (id),
  main_entry_id BIGINT NOT NULL REFERENCES timetable_entries (id),
  session_date TEXT NOT NULL,
  reason TEXT NOT NULL,
  description TEXT,
  status TEXT NOT NULL DEFAULT 'pending',
  admin_comment TEXT,
  decided_by BIGINT REFERENCES users (id),
  decided_at BIGINT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
-- One live request (pending or approved) per occurrence.
CREATE UNIQUE INDEX session_cancellation_requests_live_key ON session_cancellation_requests (main_entry_id, session_date)
  WHERE status IN ('pending', 'approved');
CREATE INDEX session_cancellation_requests_membership_idx ON session_cancellation_requests (membership_id, created_at);
CREATE INDEX session_cancellation_requests_school_idx ON session_cancellation_requests (school_id, academic_year_id, status);
