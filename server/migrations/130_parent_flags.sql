-- What a school recorded about a parent: whether he has a smartphone (NULL: not known). Without a
-- row, the flag given when the parent was linked to a child of the school counts.
CREATE TABLE parent_school_flags (
  school_id BIGINT NOT NULL REFERENCES schools (id),
  user_id BIGINT NOT NULL REFERENCES users (id),
  has_smartphone INTEGER,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (school_id, user_id)
);
