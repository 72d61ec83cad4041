-- Dining tables.
--
-- A table is created only at an outlet the server has looked up in the
-- caller's organization, and outlets are never deleted, so outlet_id can
-- name its parent in the schema.
ALTER TABLE tables
    ADD CONSTRAINT fk_tables_outlet_id FOREIGN KEY (outlet_id) REFERENCES outlets (id);

-- The list pages an organization's tables by name, then id.
CREATE INDEX IF NOT EXISTS idx_tables_organization_list
    ON tables (organization_id, table_name, id);
