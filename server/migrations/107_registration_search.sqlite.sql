-- A search in the registration list reads a trigram index instead of every search key of the year:
-- `registration_search` is an FTS5 table over `registrations.sort_key` (trigram tokens, which serve
-- `LIKE '%…%'` patterns of three characters or more without an ESCAPE clause), kept by triggers for
-- every writer. The same name on PostgreSQL is a view over a trigram index (`pg_trgm`), so that one
-- statement serves both engines: `SELECT rowid FROM registration_search WHERE sort_key LIKE $n`.
CREATE VIRTUAL TABLE registration_search USING fts5(sort_key, content='registrations', content_rowid='id',
                                                    tokenize='trigram');
INSERT INTO registration_search (registration_search) VALUES ('rebuild');
CREATE TRIGGER registration_search_insert AFTER INSERT ON registrations BEGIN
  INSERT INTO registration_search (rowid, sort_key) VALUES (NEW.id, NEW.sort_key);
END;
CREATE TRIGGER registration_search_delete AFTER DELETE ON registrations BEGIN
  INSERT INTO registration_search (registration_search, rowid, sort_key) VALUES ('delete', OLD.id, OLD.sort_key);
END;
CREATE TRIGGER registration_search_update AFTER UPDATE OF sort_key ON registrations BEGIN
  INSERT INTO registration_search (registration_search, rowid, sort_key) VALUES ('delete', OLD.id, OLD.sort_key);
  INSERT INTO registration_search (rowid, sort_key) VALUES (NEW.id, NEW.sort_key);
END;
-- A class's page, and a page of one status, are read from their own part of an index, in the list's order.
CREATE INDEX registrations_class_list_idx ON registrations (school_id, year_id, classroom_id, sort_key, id, status);
CREATE INDEX registrations_status_list_idx ON registrations (school_id, year_id, status, sort_key, id);
