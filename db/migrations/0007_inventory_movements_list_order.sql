-- Movement lists are read per organization newest first, (created_at, id)
-- descending, one page at a time; this index serves that order (scanned
-- backwards) without sorting the whole ledger for every page.
CREATE INDEX IF NOT EXISTS idx_inventory_movements_organization_id_created_at_id
    ON inventory_movements (organization_id, created_at, id);
