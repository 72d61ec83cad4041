-- A movement's total cost is its units times the unit cost. The largest
-- stock (999999999 units) at the largest catalogue cost (99999999.99) costs
-- 99999999890000000.01: 17 digits before the point, past numeric(12,2).
-- A wider precision at the same scale keeps every stored value as it is
-- (and PostgreSQL does not rewrite the table for it).
ALTER TABLE inventory_movements ALTER COLUMN total_cost TYPE numeric(20,2);
