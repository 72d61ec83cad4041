-- Foreign keys where the database can enforce a link without changing what
-- the server does.
--
-- Rule: a column gets a foreign key only when no delete of its parent keeps
-- the children (the delete is either never made or refused first by the
-- server's own check, which keeps its message) and when every value the server
-- writes names an existing parent row (NULL passes). All keys are NO ACTION:
-- no delete removes children along with its parent.
--
-- Deliberately without a key:
--   * every organization_id: an organization delete keeps its rows, and the
--     superadmin's organization is the all-zero UUID with no row;
--   * user columns (user_id, voided_by, ...): a user delete keeps their rows;
--   * customer_id, payment_method_id, product_variant_id, products.unit_id,
--     ingredients.unit_id, product_variants.product_id and every link of
--     product_ingredients: deleting those parents keeps the rows naming them;
--   * units.outlet_id, ingredients.outlet_id and tables.outlet_id: stored as
--     sent, without looking the outlet up;
--   * order_sequences.outlet_id: the order number is drawn before the order's
--     outlet is looked up;
--   * inventory_movements.item_id and reference_id: they name rows of
--     several tables.
--
-- Every referencing column below already has an index (0001), so the check
-- behind a parent delete never scans a child table; none is added here.

-- Catalogue: a category delete is refused while products name it; a product
-- delete is refused while stock rows or order items name it.
ALTER TABLE products
    ADD CONSTRAINT fk_products_category_id FOREIGN KEY (category_id) REFERENCES categories (id);
ALTER TABLE inventory
    ADD CONSTRAINT fk_inventory_product_id FOREIGN KEY (product_id) REFERENCES products (id);
ALTER TABLE order_items
    ADD CONSTRAINT fk_order_items_product_id FOREIGN KEY (product_id) REFERENCES products (id);

-- Outlets are never deleted, and each of these rows names an outlet the
-- server has looked up.
ALTER TABLE outlet_settings
    ADD CONSTRAINT fk_outlet_settings_outlet_id FOREIGN KEY (outlet_id) REFERENCES outlets (id);
ALTER TABLE users
    ADD CONSTRAINT fk_users_outlet_id FOREIGN KEY (outlet_id) REFERENCES outlets (id);
ALTER TABLE inventory
    ADD CONSTRAINT fk_inventory_outlet_id FOREIGN KEY (outlet_id) REFERENCES outlets (id);
ALTER TABLE inventory_movements
    ADD CONSTRAINT fk_inventory_movements_outlet_id
    FOREIGN KEY (outlet_id) REFERENCES outlets (id);
ALTER TABLE orders
    ADD CONSTRAINT fk_orders_outlet_id FOREIGN KEY (outlet_id) REFERENCES outlets (id);

-- Orders, their items and payments are never deleted.
ALTER TABLE order_items
    ADD CONSTRAINT fk_order_items_order_id FOREIGN KEY (order_id) REFERENCES orders (id);
ALTER TABLE payments
    ADD CONSTRAINT fk_payments_order_id FOREIGN KEY (order_id) REFERENCES orders (id);
ALTER TABLE payment_order_items
    ADD CONSTRAINT fk_payment_order_items_payment_id
    FOREIGN KEY (payment_id) REFERENCES payments (id);
ALTER TABLE payment_order_items
    ADD CONSTRAINT fk_payment_order_items_order_item_id
    FOREIGN KEY (order_item_id) REFERENCES order_items (id);
ALTER TABLE inventory_movements
    ADD CONSTRAINT fk_inventory_movements_order_id FOREIGN KEY (order_id) REFERENCES orders (id);
ALTER TABLE inventory_movements
    ADD CONSTRAINT fk_inventory_movements_payment_id
    FOREIGN KEY (payment_id) REFERENCES payments (id);
ALTER TABLE tables
    ADD CONSTRAINT fk_tables_order_id FOREIGN KEY (order_id) REFERENCES orders (id);
