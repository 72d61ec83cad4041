-- Product lists are read per organization in (created_at, id) order, one
-- page at a time; this index serves that order without sorting the whole
-- catalogue for every page.
CREATE INDEX IF NOT EXISTS idx_products_organization_id_created_at_id
    ON products (organization_id, created_at, id);
