-- Manual revenues summed per school, year, month, type, method and budget line, kept by a trigger on every
-- write, so that the overview and the ledger read a few rows instead of every revenue of the year.
-- `method` '' and `budget_line_id` 0 stand for none (key columns cannot be null).
CREATE TABLE recette_totals (
  school_id BIGINT NOT NULL,
  year_id BIGINT NOT NULL,
  month TEXT NOT NULL,
  type TEXT NOT NULL,
  method TEXT NOT NULL,
  budget_line_id BIGINT NOT NULL,
  amount BIGINT NOT NULL,
  count BIGINT NOT NULL,
  PRIMARY KEY (school_id, year_id, month, type, method, budget_line_id)
);
INSERT INTO recette_totals (school_id, year_id, month, type, method, budget_line_id, amount, count)
  SELECT school_id, year_id, SUBSTR(received_on, 1, 7), type, COALESCE(method, ''), COALESCE(budget_line_id, 0),
         SUM(amount), COUNT(*) FROM recettes
  GROUP BY school_id, year_id, SUBSTR(received_on, 1, 7), type, COALESCE(method, ''), COALESCE(budget_line_id, 0);

CREATE FUNCTION recette_totals_follow() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'INSERT' THEN
    UPDATE recette_totals SET amount = amount - OLD.amount, count = count - 1
     WHERE school_id = OLD.school_id AND year_id = OLD.year_id AND month = SUBSTR(OLD.received_on, 1, 7)
       AND type = OLD.type AND method = COALESCE(OLD.method, '') AND budget_line_id = COALESCE(OLD.budget_line_id, 0);
  END IF;
  IF TG_OP <> 'DELETE' THEN
    INSERT INTO recette_totals (school_id, year_id, month, type, method, budget_line_id, amount, count)
      VALUES (NEW.school_id, NEW.year_id, SUBSTR(NEW.received_on, 1, 7), NEW.type, COALESCE(NEW.method, ''),
              COALESCE(NEW.budget_line_id, 0), NEW.amount, 1)
      ON CONFLICT (school_id, year_id, month, type, method, budget_line_id)
      DO UPDATE SET amount = recette_totals.amount + excluded.amount, count = recette_totals.count + 1;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER recettes_summed AFTER INSERT OR DELETE
  OR UPDATE OF school_id, year_id, received_on, type, method, budget_line_id, amount
  ON recettes FOR EACH ROW EXECUTE FUNCTION recette_totals_follow();
