-- The reports read the lines of an organization's orders in a time window:
-- their products, units and amounts. With those in the order_id index the
-- lines of a month's orders come from the index alone (an index-only scan)
-- instead of a scan of every line of every order. The index serves every
-- lookup by order_id the narrower one did, so that one goes.
CREATE INDEX IF NOT EXISTS idx_order_items_order_id_amounts
    ON order_items (order_id)
    INCLUDE (product_id, quantity, unit_price, total_price, unit_cost, total_cost);
DROP INDEX IF EXISTS idx_order_items_order_id;

-- The payment-method report reads payments by their own time, not their
-- order's; without this index each report scans every payment.
CREATE INDEX IF NOT EXISTS idx_payments_created_at
    ON payments (created_at) INCLUDE (status, order_id, payment_method_id, amount);
