-- Order numbers run per outlet and month, so two outlets (of one
-- organization or of two) draw the same text for their first order of a
-- month. A number names one order of its outlet: unique per outlet, not over
-- the whole table.
DROP INDEX IF EXISTS idx_orders_order_number;
CREATE UNIQUE INDEX IF NOT EXISTS uq_orders_outlet_id_order_number
    ON orders (outlet_id, order_number);
