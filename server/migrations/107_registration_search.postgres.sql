-- A search in the registration list reads a trigram index instead of every search key of the year.
-- `registration_search` names the registrations' search keys for that search (SQLite keeps an FTS5
-- table under the same name), so that one statement serves both engines:
-- `SELECT rowid FROM registration_search WHERE sort_key LIKE $n`. Needs the pg_trgm extension
-- (shipped with PostgreSQL's contrib modules; trusted, so the database owner may create it).
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE INDEX registrations_search_idx ON registrations USING gin (sort_key gin_trgm_ops);
CREATE VIEW registration_search AS SELECT id AS rowid, sort_key FROM registrations;
-- A class's page, and a page of one status, are read from their own part of an index, in the list's order.
CREATE INDEX registrations_class_list_idx ON registrations (school_id, year_id, classroom_id, sort_key, id, status);
CREATE INDEX registrations_status_list_idx ON registrations (school_id, year_id, status, sort_key, id);
