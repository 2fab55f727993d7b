-- The school-local day of a summer-course payment (of paid_at, else created_at), kept as fee payments
-- keep theirs: the accounting books file the money received under that day and its month. The server
-- writes it in the school's zone; the rows written before take the default zone (UTC+1).
ALTER TABLE summer_course_payments ADD COLUMN local_day TEXT NOT NULL DEFAULT '';
UPDATE summer_course_payments
   SET local_day = to_char(to_timestamp(COALESCE(paid_at, created_at) + 3600) AT TIME ZONE 'UTC', 'YYYY-MM-DD');
-- The completed payments of a period by day: the books' sums and pages.
CREATE INDEX summer_course_payments_books_idx ON summer_course_payments (period_id, status, local_day, id);
