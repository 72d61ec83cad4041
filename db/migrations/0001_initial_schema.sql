-- Initial schema of the point-of-sale API.
--
-- Runs inside the single transaction opened by scripts/migrate, so it has no
-- BEGIN/COMMIT of its own. IF NOT EXISTS keeps an accidental second run harmless.
--
-- Deliberately no foreign keys: the server deletes rows itself and relies on
-- plain deletes not cascading or being refused. Cross-row rules (one default
-- customer, unique names per organization, ...) live in the application.
--
-- All times are timestamptz; the server session runs in UTC.

-- ---------------------------------------------------------------------------
-- Tenancy
-- ---------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS organizations (
    id           uuid         PRIMARY KEY DEFAULT gen_random_uuid(),
    name         varchar(255) NOT NULL,
    email        varchar(255),            -- unique by application rule only
    phone_number varchar(20),
    plan_type    varchar(50)  NOT NULL,
    created_at   timestamptz  NOT NULL DEFAULT now(),
    updated_at   timestamptz  NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS outlets (
    id              uuid         PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid         NOT NULL,
    name            varchar(255) NOT NULL,
    address         text,
    timezone        varchar(50),
    currency        varchar(3)   DEFAULT 'USD',
    tax_rate        numeric(5,4) DEFAULT 0.0000,  -- fraction: 0.1 means 10 %
    is_active       boolean      DEFAULT true,
    created_at      timestamptz  NOT NULL DEFAULT now(),
    updated_at      timestamptz  NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_outlets_organization_id ON outlets (organization_id);

-- Free key/value settings per outlet. One row per (outlet_id, key) is kept by
-- the server updating in place; no uniqueness is enforced here.
CREATE TABLE IF NOT EXISTS outlet_settings (
    id         uuid         PRIMARY KEY DEFAULT gen_random_uuid(),
    outlet_id  uuid         NOT NULL,
    key        varchar(255) NOT NULL,
    value      text,
    created_at timestamptz  NOT NULL DEFAULT now(),
    updated_at timestamptz  NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_outlet_settings_outlet_id ON outlet_settings (outlet_id);
CREATE INDEX IF NOT EXISTS idx_outlet_settings_key       ON outlet_settings (key);

-- ---------------------------------------------------------------------------
-- Identity
-- ---------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS users (
    id              uuid         PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid         NOT NULL,
    outlet_id       uuid,
    name            varchar(255) NOT NULL,
    email           varchar(255) NOT NULL,  -- case-sensitive sign-in name
    password_hash   varchar(255) NOT NULL,  -- bcrypt
    role            varchar(50)  NOT NULL,
    permissions     jsonb        DEFAULT '{}'::jsonb,
    is_active       boolean      DEFAULT true,
    created_at      timestamptz  NOT NULL DEFAULT now(),
    updated_at      timestamptz  NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_users_organization_id ON users (organization_id);
CREATE INDEX IF NOT EXISTS idx_users_outlet_id       ON users (outlet_id);
-- Last guard against two concurrent sign-ups with the same e-mail.
CREATE UNIQUE INDEX IF NOT EXISTS idx_users_email    ON users (email);

-- ---------------------------------------------------------------------------
-- Catalog
-- ---------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS categories (
    id              uuid         PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid         NOT NULL,
    name            varchar(255) NOT NULL,
    description     text,
    business_type   varchar(50)  DEFAULT 'restaurant',
    metadata        jsonb        DEFAULT '{}'::jsonb,
    created_at      timestamptz  NOT NULL DEFAULT now(),
    updated_at      timestamptz  NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_categories_organization_id ON categories (organization_id);

CREATE TABLE IF NOT EXISTS products (
    id              uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid          NOT NULL,
    category_id     uuid          NOT NULL,
    sku             varchar(100),
    name            varchar(255)  NOT NULL,
    description     text,
    price           numeric(10,2) NOT NULL,
    cost            numeric(10,2) DEFAULT 0.00,
    business_type   varchar(50)   DEFAULT 'restaurant',
    image_url       varchar(500),
    printer_type    varchar(50)   DEFAULT 'kitchen',
    unit_id         uuid,
    has_ingredients boolean       DEFAULT false,
    metadata        jsonb         DEFAULT '{}'::jsonb,
    is_active       boolean       DEFAULT true,
    created_at      timestamptz   NOT NULL DEFAULT now(),
    updated_at      timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_products_organization_id ON products (organization_id);
CREATE INDEX IF NOT EXISTS idx_products_category_id     ON products (category_id);
CREATE INDEX IF NOT EXISTS idx_products_sku             ON products (sku);
CREATE INDEX IF NOT EXISTS idx_products_unit_id         ON products (unit_id);

CREATE TABLE IF NOT EXISTS product_variants (
    id             uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    product_id     uuid          NOT NULL,
    name           varchar(255)  NOT NULL,
    price_modifier numeric(10,2) DEFAULT 0.00,  -- may be negative
    cost           numeric(10,2) DEFAULT 0.00,  -- 0 means "use the product's cost"
    metadata       jsonb         DEFAULT '{}'::jsonb,
    created_at     timestamptz   NOT NULL DEFAULT now(),
    updated_at     timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_product_variants_product_id ON product_variants (product_id);

-- Units and ingredients are accessed with hand-written SQL; column names
-- must match those statements exactly.
CREATE TABLE IF NOT EXISTS units (
    id              uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid        NOT NULL,
    outlet_id       uuid,                  -- NULL: whole organization
    name            text        NOT NULL,
    abbreviation    text,
    is_active       boolean     NOT NULL,
    created_at      timestamptz NOT NULL DEFAULT now(),
    updated_at      timestamptz NOT NULL DEFAULT now()
);
-- Every unit query filters by organization; the list is newest first.
CREATE INDEX IF NOT EXISTS idx_units_organization_id_created_at
    ON units (organization_id, created_at DESC);

CREATE TABLE IF NOT EXISTS ingredients (
    id               uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id  uuid          NOT NULL,
    outlet_id        uuid,
    name             text          NOT NULL,
    unit_id          uuid          NOT NULL,
    cost             numeric(10,2) NOT NULL,  -- per unit
    stock            numeric(10,2) NOT NULL,  -- in the ingredient's unit
    is_semi_finished boolean       NOT NULL,
    is_active        boolean       NOT NULL,
    metadata         jsonb,
    created_at       timestamptz   NOT NULL DEFAULT now(),
    updated_at       timestamptz   NOT NULL DEFAULT now()
);
-- Same access pattern as units: per organization, newest first.
CREATE INDEX IF NOT EXISTS idx_ingredients_organization_id_created_at
    ON ingredients (organization_id, created_at DESC);

-- Recipe lines; defined for future use, nothing reads or writes it yet.
CREATE TABLE IF NOT EXISTS product_ingredients (
    id              uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid          NOT NULL,
    outlet_id       uuid,
    product_id      uuid          NOT NULL,
    ingredient_id   uuid          NOT NULL,
    quantity        numeric(10,2) NOT NULL,
    created_at      timestamptz   NOT NULL DEFAULT now(),
    updated_at      timestamptz   NOT NULL DEFAULT now()
);

-- ---------------------------------------------------------------------------
-- Inventory
-- ---------------------------------------------------------------------------

-- Stock per outlet and product. No created_at by design.
CREATE TABLE IF NOT EXISTS inventory (
    id            uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    outlet_id     uuid        NOT NULL,
    product_id    uuid        NOT NULL,
    quantity      bigint      NOT NULL DEFAULT 0,  -- never below 0 (clamped by the server)
    reorder_level bigint      DEFAULT 0,
    updated_at    timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_inventory_outlet_id  ON inventory (outlet_id);
CREATE INDEX IF NOT EXISTS idx_inventory_product_id ON inventory (product_id);
-- One stock row per outlet and product; stops two concurrent first uses
-- from creating a duplicate.
CREATE UNIQUE INDEX IF NOT EXISTS idx_inventory_outlet_id_product_id
    ON inventory (outlet_id, product_id);

-- Append-only stock ledger. No updated_at by design.
CREATE TABLE IF NOT EXISTS inventory_movements (
    id                uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id   uuid          NOT NULL,
    outlet_id         uuid          NOT NULL,
    item_id           uuid          NOT NULL,
    item_type         varchar(20)   NOT NULL,
    movement_type     varchar(50)   NOT NULL,
    quantity          numeric(12,3) NOT NULL,  -- signed: negative takes stock out
    previous_quantity numeric(12,3),
    new_quantity      numeric(12,3),
    unit_cost         numeric(12,2) DEFAULT 0.00,
    total_cost        numeric(12,2) DEFAULT 0.00,
    reference_type    varchar(50),
    reference_id      uuid,
    order_id          uuid,
    payment_id        uuid,
    user_id           uuid          NOT NULL,
    reason            varchar(255),
    notes             text,
    metadata          jsonb         DEFAULT '{}'::jsonb,
    created_at        timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_organization_id ON inventory_movements (organization_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_outlet_id       ON inventory_movements (outlet_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_item_id         ON inventory_movements (item_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_reference_id    ON inventory_movements (reference_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_order_id        ON inventory_movements (order_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_payment_id      ON inventory_movements (payment_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_user_id         ON inventory_movements (user_id);

-- ---------------------------------------------------------------------------
-- Orders and payments
-- ---------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS orders (
    id              uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid          NOT NULL,
    outlet_id       uuid          NOT NULL,
    user_id         uuid          NOT NULL,
    customer_id     uuid,
    order_number    varchar(50)   NOT NULL,
    table_number    varchar(20),
    order_type      varchar(50)   NOT NULL,
    status          varchar(50)   DEFAULT 'pending',
    subtotal        numeric(10,2) NOT NULL,
    tax_amount      numeric(10,2) NOT NULL,
    discount_amount numeric(10,2) DEFAULT 0.00,
    total_amount    numeric(10,2) NOT NULL,
    total_cost      numeric(10,2) DEFAULT 0.00,
    payment_status  varchar(50)   DEFAULT 'pending',
    refund_amount   numeric(10,2) DEFAULT 0.00,
    is_void         boolean       DEFAULT false,
    is_refund       boolean       DEFAULT false,
    void_reason     varchar(255),
    voided_at       timestamptz,
    voided_by       uuid,
    refund_reason   varchar(255),
    refunded_at     timestamptz,
    refunded_by     uuid,
    metadata        jsonb         DEFAULT '{}'::jsonb,
    created_at      timestamptz   NOT NULL DEFAULT now(),
    updated_at      timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_orders_organization_id ON orders (organization_id);
CREATE INDEX IF NOT EXISTS idx_orders_outlet_id       ON orders (outlet_id);
CREATE INDEX IF NOT EXISTS idx_orders_user_id         ON orders (user_id);
CREATE INDEX IF NOT EXISTS idx_orders_customer_id     ON orders (customer_id);
-- Last guard against two orders drawing the same number.
CREATE UNIQUE INDEX IF NOT EXISTS idx_orders_order_number ON orders (order_number);
-- Order list (per organization, newest first) and the date-range reports.
CREATE INDEX IF NOT EXISTS idx_orders_organization_id_created_at
    ON orders (organization_id, created_at DESC);

CREATE TABLE IF NOT EXISTS order_items (
    id                    uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    order_id              uuid          NOT NULL,
    product_id            uuid          NOT NULL,
    product_variant_id    uuid,
    quantity              bigint        NOT NULL,
    unit_price            numeric(10,2) NOT NULL,
    total_price           numeric(10,2) NOT NULL,
    unit_cost             numeric(10,2) DEFAULT 0.00,
    total_cost            numeric(10,2) DEFAULT 0.00,
    refund_amount         numeric(10,2) DEFAULT 0.00,
    refund_quantity       bigint        DEFAULT 0,
    is_partially_refunded boolean       DEFAULT false,
    is_fully_refunded     boolean       DEFAULT false,
    refund_reason         varchar(255),
    refunded_at           timestamptz,
    refunded_by           uuid,
    modifiers             jsonb         DEFAULT '[]'::jsonb,  -- array, unlike the other JSON columns
    notes                 varchar(500),
    metadata              jsonb         DEFAULT '{}'::jsonb,
    status                varchar(50)   DEFAULT 'pending',
    created_at            timestamptz   NOT NULL DEFAULT now(),
    updated_at            timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_order_items_order_id           ON order_items (order_id);
CREATE INDEX IF NOT EXISTS idx_order_items_product_id         ON order_items (product_id);
CREATE INDEX IF NOT EXISTS idx_order_items_product_variant_id ON order_items (product_variant_id);

CREATE TABLE IF NOT EXISTS payments (
    id                uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    order_id          uuid          NOT NULL,
    payment_method_id uuid          NOT NULL,
    amount            numeric(10,2) NOT NULL,
    status            varchar(50)   DEFAULT 'pending',
    transaction_id    varchar(255),
    split_number      bigint        DEFAULT 1,
    split_total       bigint        DEFAULT 1,
    split_description varchar(255),
    refund_amount     numeric(10,2) DEFAULT 0.00,
    refund_reason     varchar(255),
    refunded_at       timestamptz,
    refunded_by       uuid,
    metadata          jsonb         DEFAULT '{}'::jsonb,
    created_at        timestamptz   NOT NULL DEFAULT now(),
    updated_at        timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_payments_order_id          ON payments (order_id);
CREATE INDEX IF NOT EXISTS idx_payments_payment_method_id ON payments (payment_method_id);

CREATE TABLE IF NOT EXISTS payment_order_items (
    id            uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    payment_id    uuid          NOT NULL,
    order_item_id uuid          NOT NULL,
    amount        numeric(10,2) NOT NULL,
    created_at    timestamptz   NOT NULL DEFAULT now(),
    updated_at    timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_payment_order_items_payment_id    ON payment_order_items (payment_id);
CREATE INDEX IF NOT EXISTS idx_payment_order_items_order_item_id ON payment_order_items (order_item_id);

-- Monthly order-number counter per organization and outlet.
CREATE TABLE IF NOT EXISTS order_sequences (
    id              uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid        NOT NULL,
    outlet_id       uuid        NOT NULL,
    year            bigint      NOT NULL,
    month           bigint      NOT NULL,
    sequence_number bigint      NOT NULL DEFAULT 0,  -- last number issued
    created_at      timestamptz NOT NULL DEFAULT now(),
    updated_at      timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_order_sequences_organization_id ON order_sequences (organization_id);
CREATE INDEX IF NOT EXISTS idx_order_sequences_outlet_id       ON order_sequences (outlet_id);
-- One counter per month; lets the first orders of a month race safely
-- (INSERT ... ON CONFLICT) instead of creating two counters.
CREATE UNIQUE INDEX IF NOT EXISTS idx_order_sequences_org_outlet_year_month
    ON order_sequences (organization_id, outlet_id, year, month);

CREATE TABLE IF NOT EXISTS payment_methods (
    id              uuid         PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid         NOT NULL,
    name            varchar(100) NOT NULL,
    type            varchar(50)  NOT NULL,
    processor       varchar(100),
    configuration   jsonb        DEFAULT '{}'::jsonb,
    is_active       boolean      DEFAULT true,
    created_at      timestamptz  NOT NULL DEFAULT now(),
    updated_at      timestamptz  NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_payment_methods_organization_id ON payment_methods (organization_id);

-- ---------------------------------------------------------------------------
-- Customers
-- ---------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS customers (
    id              uuid         PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid         NOT NULL,
    name            varchar(255) NOT NULL,
    email           varchar(255),            -- stored trimmed, lower case
    phone           varchar(20),
    address         varchar(500),
    is_default      boolean      DEFAULT false,
    is_active       boolean      DEFAULT true,
    metadata        jsonb        DEFAULT '{}'::jsonb,
    created_at      timestamptz  NOT NULL DEFAULT now(),
    updated_at      timestamptz  NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_customers_organization_id ON customers (organization_id);
-- Global on purpose, although the application checks per organization.
-- NULLs stay distinct, so any number of customers may have no e-mail.
CREATE UNIQUE INDEX IF NOT EXISTS idx_customers_email    ON customers (email);
-- Default customer list: per organization, newest first.
CREATE INDEX IF NOT EXISTS idx_customers_organization_id_created_at
    ON customers (organization_id, created_at DESC);

-- ---------------------------------------------------------------------------
-- Dining tables
-- ---------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS tables (
    id              uuid          PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid          NOT NULL,
    outlet_id       uuid          NOT NULL,
    table_name      varchar(100)  NOT NULL,
    start_time      timestamptz,
    status          varchar(50)   DEFAULT 'available',
    order_id        uuid,
    payment_amount  numeric(10,2) DEFAULT 0.00,
    position_x      numeric(10,2) DEFAULT 0.00,
    position_y      numeric(10,2) DEFAULT 0.00,
    capacity        integer       DEFAULT 4,
    is_active       boolean       DEFAULT true,
    metadata        jsonb         DEFAULT '{}'::jsonb,
    created_at      timestamptz   NOT NULL DEFAULT now(),
    updated_at      timestamptz   NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_tables_organization_id ON tables (organization_id);
CREATE INDEX IF NOT EXISTS idx_tables_outlet_id       ON tables (outlet_id);
CREATE INDEX IF NOT EXISTS idx_tables_order_id        ON tables (order_id);

-- ---------------------------------------------------------------------------
-- Uploaded files
-- ---------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS files (
    id              uuid         PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid         NOT NULL,
    user_id         uuid         NOT NULL,
    file_name       varchar(255) NOT NULL,  -- storage key; unique by application rule
    original_name   varchar(255) NOT NULL,
    file_url        varchar(500) NOT NULL,
    file_size       bigint       NOT NULL,
    mime_type       varchar(100) NOT NULL,
    file_type       varchar(50)  NOT NULL,
    upload_path     varchar(500) NOT NULL,
    is_public       boolean      DEFAULT true,
    metadata        jsonb,                  -- JSON null when none was sent
    created_at      timestamptz  NOT NULL DEFAULT now(),
    updated_at      timestamptz  NOT NULL DEFAULT now()
);
-- Lookups by organization, by uploader, and the name-taken check on upload.
CREATE INDEX IF NOT EXISTS idx_files_organization_id ON files (organization_id);
CREATE INDEX IF NOT EXISTS idx_files_user_id         ON files (user_id);
CREATE INDEX IF NOT EXISTS idx_files_file_name       ON files (file_name);
