-- Class catalogue (cycles, levels, series), classes and their sub-groups, students, parents and
-- registrations (a student in a class for a year; its sub-group placement is `group_id`).

CREATE TABLE class_cycles (
  code TEXT PRIMARY KEY,
  label TEXT NOT NULL,
  position INTEGER NOT NULL
);

CREATE TABLE class_levels (
  code TEXT PRIMARY KEY,
  cycle TEXT NOT NULL REFERENCES class_cycles (code),
  label TEXT NOT NULL,
  position INTEGER NOT NULL,
  requires_series INTEGER NOT NULL DEFAULT 0
);

-- `levels`: comma-separated level codes the series applies to; '' = every level.
CREATE TABLE series_catalogue (
  code TEXT PRIMARY KEY,
  label TEXT NOT NULL,
  category TEXT NOT NULL,
  category_label TEXT NOT NULL,
  levels TEXT NOT NULL DEFAULT '',
  position INTEGER NOT NULL
);

-- Series offered by a school. No row, or all_enabled = 1: the whole catalogue.
CREATE TABLE school_series_settings (
  school_id BIGINT PRIMARY KEY REFERENCES schools (id),
  all_enabled INTEGER NOT NULL DEFAULT 1,
  updated_at BIGINT NOT NULL
);
CREATE TABLE school_series (
  school_id BIGINT NOT NULL REFERENCES schools (id),
  code TEXT NOT NULL REFERENCES series_catalogue (code),
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (school_id, code)
);

CREATE TABLE classrooms (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  level TEXT NOT NULL REFERENCES class_levels (code),
  series TEXT,
  section TEXT,
  name TEXT NOT NULL,
  full_name TEXT NOT NULL,
  sort_key TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX classrooms_identity_key ON classrooms (school_id, level, COALESCE(series, ''), COALESCE(section, ''));
CREATE INDEX classrooms_school_sort_idx ON classrooms (school_id, sort_key);

CREATE TABLE classroom_groups (
  id BIGSERIAL PRIMARY KEY,
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX classroom_groups_name_key ON classroom_groups (classroom_id, name_key);

-- `id_number` is the school's matriculation number; `search_key` the names and numbers folded
-- (lower case, no accents) for searching.
CREATE TABLE students (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  id_number TEXT NOT NULL,
  educmaster_number TEXT,
  firstname TEXT NOT NULL,
  lastname TEXT NOT NULL,
  birth_at TEXT,
  birth_in TEXT,
  phone TEXT,
  identity_key TEXT NOT NULL,
  search_key TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX students_id_number_key ON students (school_id, id_number);
CREATE INDEX students_identity_idx ON students (school_id, identity_key);
CREATE INDEX students_educmaster_idx ON students (school_id, educmaster_number);

CREATE TABLE student_parents (
  id BIGSERIAL PRIMARY KEY,
  student_id BIGINT NOT NULL REFERENCES students (id),
  user_id BIGINT NOT NULL REFERENCES users (id),
  type TEXT NOT NULL DEFAULT 'parent',
  has_smartphone INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX student_parents_key ON student_parents (student_id, user_id);
CREATE INDEX student_parents_user_idx ON student_parents (user_id);

-- Per-school counters (matriculation numbers, payment references...), locked by an UPDATE.
CREATE TABLE school_counters (
  school_id BIGINT NOT NULL REFERENCES schools (id),
  name TEXT NOT NULL,
  value BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (school_id, name)
);

CREATE TABLE registrations (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  year_id BIGINT NOT NULL REFERENCES academic_years (id),
  classroom_id BIGINT NOT NULL REFERENCES classrooms (id),
  student_id BIGINT NOT NULL REFERENCES students (id),
  status TEXT NOT NULL DEFAULT 'active',
  group_id BIGINT REFERENCES classroom_groups (id),
  is_new INTEGER NOT NULL DEFAULT 1,
  custom_reason TEXT,
  custom_set_by TEXT,
  custom_set_at BIGINT,
  has_custom_schedule INTEGER NOT NULL DEFAULT 0,
  created_by BIGINT REFERENCES users (id),
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX registrations_student_year_key ON registrations (student_id, year_id);
CREATE INDEX registrations_school_year_idx ON registrations (school_id, year_id, status);
CREATE INDEX registrations_classroom_idx ON registrations (classroom_id, year_id);
CREATE INDEX registrations_group_idx ON registrations (group_id);

INSERT INTO class_cycles (code, label, position) VALUES
  ('MATERNELLE', 'Maternelle', 1), ('PRIMAIRE', 'Primaire', 2), ('COLLEGE', 'Collège', 3), ('LYCEE', 'Lycée', 4);

INSERT INTO class_levels (code, cycle, label, position, requires_series) VALUES
  ('M1', 'MATERNELLE', 'Maternelle 1', 1, 0),
  ('M2', 'MATERNELLE', 'Maternelle 2', 2, 0),
  ('CI', 'PRIMAIRE', 'CI', 3, 0),
  ('CP', 'PRIMAIRE', 'CP', 4, 0),
  ('CE1', 'PRIMAIRE', 'CE1', 5, 0),
  ('CE2', 'PRIMAIRE', 'CE2', 6, 0),
  ('CM1', 'PRIMAIRE', 'CM1', 7, 0),
  ('CM2', 'PRIMAIRE', 'CM2', 8, 0),
  ('6e', 'COLLEGE', '6ème', 9, 0),
  ('5e', 'COLLEGE', '5ème', 10, 0),
  ('4e', 'COLLEGE', '4ème', 11, 0),
  ('3e', 'COLLEGE', '3ème', 12, 0),
  ('2nde', 'LYCEE', 'Seconde', 13, 1),
  ('1ere', 'LYCEE', 'Première', 14, 1),
  ('Tle', 'LYCEE', 'Terminale', 15, 1);

INSERT INTO series_catalogue (code, label, category, category_label, levels, position) VALUES
  ('A1', 'A1 - Lettres et langues', 'GENERAL', 'Enseignement général', '', 1),
  ('A2', 'A2 - Lettres et sciences humaines', 'GENERAL', 'Enseignement général', '', 2),
  ('B', 'B - Sciences économiques et sociales', 'GENERAL', 'Enseignement général', '', 3),
  ('C', 'C - Mathématiques et sciences physiques', 'GENERAL', 'Enseignement général', '', 4),
  ('D', 'D - Mathématiques et sciences de la nature', 'GENERAL', 'Enseignement général', '', 5),
  ('E', 'E - Mathématiques et techniques', 'TECHNIQUE', 'Enseignement technique', '', 6),
  ('F1', 'F1 - Construction mécanique', 'TECHNIQUE', 'Enseignement technique', '', 7),
  ('F2', 'F2 - Électronique', 'TECHNIQUE', 'Enseignement technique', '', 8),
  ('F3', 'F3 - Électrotechnique', 'TECHNIQUE', 'Enseignement technique', '', 9),
  ('F4', 'F4 - Génie civil', 'TECHNIQUE', 'Enseignement technique', '', 10),
  ('G1', 'G1 - Techniques administratives', 'TERTIAIRE', 'Enseignement tertiaire', '', 11),
  ('G2', 'G2 - Techniques quantitatives de gestion', 'TERTIAIRE', 'Enseignement tertiaire', '', 12),
  ('G3', 'G3 - Techniques commerciales', 'TERTIAIRE', 'Enseignement tertiaire', '', 13),
  ('HR', 'HR - Hôtellerie et restauration', 'PROFESSIONNEL', 'Enseignement professionnel', '1ere,Tle', 14);
