-- The answers of requests sent with an Idempotency-Key, per organization.
-- A row is written in the transaction of its request's work and holds its
-- 2xx answer when that commits; a failed request leaves no row. Rows older
-- than 24 hours count as absent: a new request reclaims its key, and the
-- server's sweep deletes the rest in small batches (by created_at).
-- No foreign key on organization_id, as for every other table (0006).
CREATE TABLE IF NOT EXISTS idempotency_keys (
    organization_id uuid NOT NULL,
    key varchar(255) NOT NULL,
    request_hash char(64) NOT NULL,
    status smallint NOT NULL DEFAULT 0,
    content_type varchar(255) NOT NULL DEFAULT '',
    body text NOT NULL DEFAULT '' CHECK (octet_length(body) <= 4194304),
    created_at timestamptz NOT NULL,
    PRIMARY KEY (organization_id, key)
);

CREATE INDEX IF NOT EXISTS idx_idempotency_keys_created_at ON idempotency_keys (created_at);
