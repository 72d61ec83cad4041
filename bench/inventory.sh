#!/usr/bin/env bash
# Stock adjustments next to what is under them, in one run on a throwaway
# stack (100 products at one outlet, each with a stock of 1,000,000):
#   POST /api/v1/inventory/adjust, a random one of the 100 products per request
#   POST /api/v1/inventory/adjust, every request on one product (one hot row)
# each next to pgbench running the same statements in the same transaction.
# Every change is +1 or -1 at random with a reason; the stock never reaches
# the floor at 0, so every movement records one unit at the product's cost.
# wrk -t2 -c64 and pgbench -M prepared -c64 on half the cores' threads
# (PGBENCH_THREADS sets them) on loopback, the same duration. pgbench's CPU is
# printed beside its figures as busy cores of its threads, so a pgbench
# limited by its client threads shows (a WARNING names it); the server's CPU
# per request (user + system time over the requests, in µs) sits beside
# pgbench's per transaction.
# A request's statements: the token check's user reload, then BEGIN, the stock
# change (which also checks the product and the outlet and reads the cost),
# the movement insert, COMMIT. The statements per request of both sides are
# counted (pg_stat_statements) and a WARNING names a difference; so does a
# product whose movements do not add up to its stock change.
#   bench/inventory.sh              # 10 s per run
#   DURATION=30s bench/inventory.sh
#   POS_BUILD_DIR=/path/to/build bench/inventory.sh   # that build's pos-server
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

PRODUCTS=100
STOCK=1000000
CONNECTIONS=64
DURATION=${DURATION:-10s}
REASON="Bench count"
REF_ROLE=pos_bench_ref # pgbench's role, so its statements count apart
REF_PASSWORD=pos-bench-ref-password

bench_prepare --target pos-server

trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_measured_stack "$CONNECTIONS"
bench_seed_catalogue "$PRODUCTS"
bench_sql -v outlet="$BENCH_OUTLET_ID" -v stock="$STOCK" -v ref_role="$REF_ROLE" \
    -v ref_password="$REF_PASSWORD" -v owner="$BENCH_PG_USER" <<'SQL' >/dev/null
INSERT INTO inventory (outlet_id, product_id, quantity) SELECT :'outlet', id, :stock FROM products;
CREATE TABLE bench_picks (k integer PRIMARY KEY, product_id uuid NOT NULL);
INSERT INTO bench_picks SELECT row_number() OVER (ORDER BY random()), id FROM products;
VACUUM ANALYZE inventory, bench_picks;
CREATE ROLE :"ref_role" LOGIN PASSWORD :'ref_password' IN ROLE :"owner";
GRANT SELECT ON bench_picks TO :"ref_role";
SQL

WORK=$BENCH_WORK_DIR/inventory
mkdir -p "$WORK"
mapfile -t product_ids < <(bench_sql -At -c 'SELECT product_id FROM bench_picks ORDER BY k')

# --- What the clients send ----------------------------------------------------

# adjust_body PRODUCT DELTA: a request's body.
adjust_body() {
    printf '{"product_id": "%s", "outlet_id": "%s", "delta": %s, "reason": "%s"}' \
        "$1" "$BENCH_OUTLET_ID" "$2" "$REASON"
}

# adjust_lua FILE IDS...: requests on a random one of IDS, delta +1 or -1.
adjust_lua() {
    local file=$1
    shift
    cat >"$file" <<EOF
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $BENCH_TOKEN"
local body = '$(adjust_body %s %d)'
local ids = {
$(printf '  "%s",\n' "$@")
}
request = function()
  local delta = 2 * math.random(0, 1) - 1
  return wrk.format(nil, nil, nil, string.format(body, ids[math.random(1, #ids)], delta))
end
EOF
}
adjust_lua "$WORK/spread.lua" "${product_ids[@]}"
adjust_lua "$WORK/hot.lua" "${product_ids[0]}"

# One request's statements as a pgbench script; \gset keeps what the server
# reads back from the stock change (the stock before and after, the product's
# cost). pgbench draws numbers, not strings: over several products it reads
# the drawn product's id from bench_picks, the one statement (and round trip)
# the server does not have; on one product it runs the server's statements
# only. A script per product would spare the read, but pgbench prepares a
# script's statements on each connection when it first draws that script,
# blocking its thread: 100 scripts on 64 connections take longer than a run.
# pgbench can make no UUID or time per transaction, so the movement's id and
# created_at come from their column defaults, and it cannot bind NULL, so the
# unset columns are NULL literals.
cat >"$WORK/adjust.sql" <<'EOF'
\set delta 2 * random(0, 1) - 1
\if :picks > 1
\set k random(1, :picks)
SELECT product_id FROM bench_picks WHERE k = :k \gset
\endif
SELECT id, organization_id, outlet_id, email, role, is_active FROM users
WHERE id = :user_id AND organization_id = :org_id;
BEGIN;
WITH target AS (
  SELECT o.id AS outlet_id, p.cost FROM outlets o JOIN products p ON p.id = :product_id
  AND p.organization_id = o.organization_id
  WHERE o.id = :outlet_id AND o.organization_id = :org_id FOR SHARE OF p),
locked AS (
  SELECT i.quantity FROM inventory i JOIN target t ON t.outlet_id = i.outlet_id
  WHERE i.product_id = :product_id FOR UPDATE OF i),
changed AS (
  INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at)
  SELECT :new_stock_id, t.outlet_id, :product_id, GREATEST(:delta::bigint, 0), 0, :now
  FROM target t LEFT JOIN locked ON true
  ON CONFLICT (outlet_id, product_id) DO UPDATE
  SET quantity = GREATEST(inventory.quantity + :delta::bigint, 0),
  updated_at = EXCLUDED.updated_at
  WHERE EXISTS (SELECT 1 FROM locked)
  RETURNING id, outlet_id, product_id, quantity, reorder_level, updated_at)
SELECT EXISTS (SELECT 1 FROM target) AS in_scope, c.id, c.outlet_id, c.product_id,
       c.quantity, c.reorder_level, c.updated_at,
       COALESCE((SELECT quantity FROM locked), 0) AS previous_quantity,
       (SELECT cost FROM target) AS product_cost
FROM (SELECT 1) AS one LEFT JOIN changed c ON true \gset stock_
\set applied :stock_quantity - :stock_previous_quantity
\set total_cost abs(:applied) * :stock_product_cost
INSERT INTO inventory_movements (id, organization_id, outlet_id, item_id, item_type,
    movement_type, quantity, previous_quantity, new_quantity, unit_cost, total_cost,
    reference_type, reference_id, order_id, payment_id, user_id, reason, notes, metadata,
    created_at)
VALUES (DEFAULT, :org_id, :outlet_id, :product_id, :item_type, :movement_type, :applied,
    :stock_previous_quantity, :stock_quantity, :stock_product_cost, :total_cost, NULL, NULL,
    NULL, NULL, :user_id, :reason, NULL, DEFAULT, DEFAULT)
RETURNING unit_cost, total_cost, metadata;
COMMIT;
EOF

# The id a missing stock row would get; every row exists, so it is never used.
new_stock_id=$(bench_sql -At -c 'SELECT gen_random_uuid()')
PGBENCH_ARGS=(-D "user_id=$BENCH_ADMIN_ID" -D "org_id=$BENCH_ORG_ID"
    -D "outlet_id=$BENCH_OUTLET_ID" -D "new_stock_id=$new_stock_id" -D "now=$(date -u +%FT%TZ)"
    -D item_type=PRODUCT -D movement_type=adjustment -D "reason=$REASON" -f "$WORK/adjust.sql")

# --- Measuring -----------------------------------------------------------------

seconds=$(bench_seconds "$DURATION")
WARM_UP=2 # seconds each client runs before it is measured

# The route answers before anything is measured.
status=$(curl -s --max-time 10 -o "$WORK/probe.json" -w '%{http_code}' -X POST \
    -H "Authorization: Bearer $BENCH_TOKEN" -H 'Content-Type: application/json' \
    -d "$(adjust_body "${product_ids[0]}" 1)" \
    "$BENCH_URL/api/v1/inventory/adjust")
if [[ $status != 200 ]]; then
    echo "inventory: POST /api/v1/inventory/adjust answers $status: $(cat "$WORK/probe.json")" >&2
    exit 1
fi

# case, server req/s, p50, p99, server µs/req, pgbench tps, p50, p99, its CPU, its µs/tx,
# ratio (tab-separated)
ROWS=()
NOTES=() # lines printed under the table

# statements_by ROLE CALLS: how many statements ROLE ran since the last reset
# in at least half of CALLS requests, the pick read aside. BEGIN and COMMIT
# do not count: pg_stat_statements counts a prepared one once per connection.
statements_by() {
    bench_sql -At -v role="$1" -v calls="$2" <<'SQL'
SELECT count(*)
FROM pg_stat_statements s JOIN pg_roles r ON r.oid = s.userid
WHERE r.rolname = :'role' AND s.calls * 2 >= :calls AND s.query NOT LIKE '%bench_picks%'
  AND s.query NOT IN ('BEGIN', 'COMMIT')
  AND s.dbid = (SELECT oid FROM pg_database WHERE datname = current_database());
SQL
}

# run_wrk LUA: sets WRK_CELLS (req/s, p50, p99, the server's CPU per request)
# and WRK_STATEMENTS.
run_wrk() {
    local out="$WORK/wrk.out" requests
    wrk -t2 "-c$CONNECTIONS" "-d${WARM_UP}s" -s "$1" "$BENCH_URL/api/v1/inventory/adjust" >/dev/null
    bench_reset_statements
    bench_cpu_start "$BENCH_SERVER_PID"
    # Queued on one row, a request can wait longer than wrk's 2 s default.
    wrk -t2 "-c$CONNECTIONS" "-d$DURATION" --timeout 10s --latency -s "$1" \
        "$BENCH_URL/api/v1/inventory/adjust" >"$out"
    requests=$(bench_wrk_requests "$out")
    bench_cpu_stop "$requests"
    WRK_STATEMENTS=$(statements_by "$BENCH_PG_USER" "$requests")
    WRK_CELLS=$(bench_wrk_cells "$out")$'\t'$BENCH_CPU_US
    if grep -qE 'Socket errors|Non-2xx' "$out"; then
        NOTES+=("$CASE: $(grep -E 'Socket errors|Non-2xx' "$out" | tr -s ' ' | paste -sd ';')")
    fi
}

# measure CASE LUA PICKS: the server, then pgbench on the same statements,
# counting the transactions that ended in the DURATION after the first
# WARM_UP seconds: pgbench prepares its statements on each connection during
# its first transactions, as the server does in its warm-up.
measure() {
    CASE=$1
    echo "inventory: $CASE" >&2
    run_wrk "$2"
    bench_run_pgbench -D "picks=$3" -D "product_id=${product_ids[0]}" "${PGBENCH_ARGS[@]}"
    PGBENCH_STATEMENTS=$(statements_by "$REF_ROLE" "$PGBENCH_TRANSACTIONS")
    ROWS+=("$CASE"$'\t'"$WRK_CELLS"$'\t'"$PGBENCH_CELLS"$'\t'"$(bench_ratio_to_pgbench "$WRK_CELLS")")
    if [[ $WRK_STATEMENTS != "$PGBENCH_STATEMENTS" ]]; then
        NOTES+=("WARNING: $CASE: the server runs $WRK_STATEMENTS statements per request," \
            "the pgbench script $PGBENCH_STATEMENTS")
    fi
}

load_before=$(cut -d ' ' -f 1 /proc/loadavg)
measure "$PRODUCTS products, random" "$WORK/spread.lua" "$PRODUCTS"
measure "one product (hot row)" "$WORK/hot.lua" 1

# Every change is in the ledger: per product, the movements add up to the
# change of its stock.
unbalanced=$(bench_sql -At -v outlet="$BENCH_OUTLET_ID" -v stock="$STOCK" <<'SQL'
SELECT count(*) FROM inventory i
WHERE i.outlet_id = :'outlet' AND i.quantity - :stock <> (
    SELECT COALESCE(sum(m.quantity), 0) FROM inventory_movements m
    WHERE m.outlet_id = i.outlet_id AND m.item_id = i.product_id);
SQL
)
if ((unbalanced > 0)); then
    NOTES+=("WARNING: on $unbalanced products the movements do not add up to the stock change")
fi

echo "machine: $(nproc) cores, load average $load_before as the runs began"
echo "POST /api/v1/inventory/adjust, delta +1 or -1; $CONNECTIONS connections, $DURATION per" \
    "run after ${WARM_UP} s of warm-up; wrk -t2, pgbench -M prepared" \
    "-j$(bench_pgbench_threads "$CONNECTIONS"); pgbench's CPU is its busy cores of its threads" \
    "(user + system time over its wall time), µs/req and µs/tx the CPU time per request or" \
    "transaction; $WRK_STATEMENTS statements per request besides BEGIN and COMMIT"
{
    printf 'case\tserver req/s\tp50\tp99\tserver µs/req\tpgbench tps\tp50\tp99\tpgbench CPU\tpgbench µs/tx\tserver/pgbench\n'
    printf '%s\n' "${ROWS[@]}"
} | column -t -s $'\t'
if ((${#NOTES[@]} > 0)); then printf '%s\n' "${NOTES[@]}"; fi
