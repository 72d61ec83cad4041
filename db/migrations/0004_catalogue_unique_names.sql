-- Names and SKUs identify catalogue entries. The processors look a name up
-- before they write; these indexes settle two requests racing for one name.
-- Names compare exactly (letter case counts). Products without a SKU (NULL or
-- empty) are not constrained.
CREATE UNIQUE INDEX IF NOT EXISTS uq_categories_organization_id_name
    ON categories (organization_id, name);
CREATE UNIQUE INDEX IF NOT EXISTS uq_products_organization_id_name
    ON products (organization_id, name);
CREATE UNIQUE INDEX IF NOT EXISTS uq_products_organization_id_sku
    ON products (organization_id, sku)
    WHERE sku IS NOT NULL AND sku <> '';
CREATE UNIQUE INDEX IF NOT EXISTS uq_product_variants_product_id_name
    ON product_variants (product_id, name);
