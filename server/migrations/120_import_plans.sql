-- Import plans: a spreadsheet read for one import (students, teachers or fees) of a school, with the
-- caller's column mapping and value choices, kept until it runs once (its report is kept with it).
CREATE TABLE import_plans (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  kind TEXT NOT NULL,
  user_id BIGINT NOT NULL REFERENCES users (id),
  file_name TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL,
  result TEXT,
  created_at BIGINT NOT NULL,
  ran_at BIGINT
);
CREATE INDEX import_plans_created_idx ON import_plans (created_at);
