-- A customer's e-mail identifies them within their organization only: two
-- businesses may both sell to the same person. The processor answers a
-- violation with its own message, so two requests racing for one address get
-- the answer a second request would. NULLs stay distinct, so any number of
-- customers may have no e-mail.
DROP INDEX IF EXISTS idx_customers_email;
CREATE UNIQUE INDEX IF NOT EXISTS uq_customers_organization_id_email
    ON customers (organization_id, email);
-- An organization has at most one default customer. Every change of the
-- default is serialised per organization by the server, which clears the old
-- default before it sets the new one; this index keeps the rule whatever
-- writes the table.
CREATE UNIQUE INDEX IF NOT EXISTS uq_customers_organization_id_default
    ON customers (organization_id)
    WHERE is_default;
