-- A file name is the object's key in the bucket: two rows with one name would
-- share one object, the later upload overwriting the earlier one's content.
-- The upload inserts its row before it stores the object, so this index
-- settles two uploads racing for one name; the loser retries under another.
DROP INDEX IF EXISTS idx_files_file_name;
CREATE UNIQUE INDEX IF NOT EXISTS uq_files_file_name ON files (file_name);
