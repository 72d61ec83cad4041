-- A name identifies a payment method within its organization. The processor
-- looks the name up before it writes; this index settles two requests racing
-- for one name. Names compare exactly (letter case counts).
CREATE UNIQUE INDEX IF NOT EXISTS uq_payment_methods_organization_id_name
    ON payment_methods (organization_id, name);
