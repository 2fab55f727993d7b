-- Registrations counted per school, year, class and status, kept by triggers on every write, so that
-- the list's counts read a few rows instead of every registration of the year.
CREATE TABLE registration_counts (
  school_id BIGINT NOT NULL,
  year_id BIGINT NOT NULL,
  classroom_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (school_id, year_id, classroom_id, status)
);
INSERT INTO registration_counts (school_id, year_id, classroom_id, status, n)
  SELECT school_id, year_id, classroom_id, status, COUNT(*) FROM registrations
  GROUP BY school_id, year_id, classroom_id, status;

CREATE TRIGGER registrations_counted_insert AFTER INSERT ON registrations BEGIN
  INSERT INTO registration_counts (school_id, year_id, classroom_id, status, n)
    VALUES (NEW.school_id, NEW.year_id, NEW.classroom_id, NEW.status, 1)
    ON CONFLICT (school_id, year_id, classroom_id, status) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER registrations_counted_delete AFTER DELETE ON registrations BEGIN
  UPDATE registration_counts SET n = n - 1 WHERE school_id = OLD.school_id AND year_id = OLD.year_id
    AND classroom_id = OLD.classroom_id AND status = OLD.status;
END;
CREATE TRIGGER registrations_counted_update AFTER UPDATE OF school_id, year_id, classroom_id, status ON registrations
BEGIN
  UPDATE registration_counts SET n = n - 1 WHERE school_id = OLD.school_id AND year_id = OLD.year_id
    AND classroom_id = OLD.classroom_id AND status = OLD.status;
  INSERT INTO registration_counts (school_id, year_id, classroom_id, status, n)
    VALUES (NEW.school_id, NEW.year_id, NEW.classroom_id, NEW.status, 1)
    ON CONFLICT (school_id, year_id, classroom_id, status) DO UPDATE SET n = n + 1;
END;
