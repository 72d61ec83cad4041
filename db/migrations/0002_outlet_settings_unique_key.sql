-- One row per outlet and key, so an upsert can lean on ON CONFLICT and two
-- concurrent writers of one key can no longer leave two rows behind.

-- Of the duplicates already stored, keep the most recently written one.
DELETE FROM outlet_settings older
USING outlet_settings newer
WHERE older.outlet_id = newer.outlet_id
  AND older.key = newer.key
  AND (older.updated_at, older.created_at, older.id) < (newer.updated_at, newer.created_at, newer.id);

CREATE UNIQUE INDEX IF NOT EXISTS uq_outlet_settings_outlet_id_key
    ON outlet_settings (outlet_id, key);
