#!/usr/bin/env bash
# Checkouts next to what is under them, in one run on a throwaway stack (one
# organization, 10 outlets at 10 % tax, 100 products, every product stocked
# at every outlet, 3000 paid orders already there). A checkout is POST
# /api/v1/orders with 3 items, then POST /api/v1/payments of the order's
# total, which completes it: the order row locked, the payment method read
# (not the payments so far: no payment reached the new order), the payment
# inserted, the order's two statuses set (one statement), its items read,
# then for each item (in product-id order) its stock change, and the "sale"
# movements in one statement, in one transaction.
#   checkouts, each at a random one of the 10 outlets
#   checkouts, all at one outlet (one number counter, and its stock rows shared)
# each next to pgbench running the same statements in the same transactions.
# wrk -t64 -c64 (one connection per wrk thread, so that a thread's script
# follows its one checkout from the order to the payment and times the whole)
# and pgbench -M prepared -c64 on half the cores' threads (PGBENCH_THREADS
# sets them) on loopback, the same duration. Each client's CPU is printed
# beside its figures as busy cores of its threads, so a client that was the
# limit shows (a WARNING names a pgbench that was); the server's and
# pgbench's CPU per checkout (user + system time over the checkouts, in µs)
# say what a checkout costs each. Both draw their outlet and three products from the
# same 1000 picks, whose products are in id order (so pgbench takes the stock
# rows in the order the server does). The statements per checkout of both
# sides are compared by shape (pg_stat_statements) and a WARNING names a
# difference; so does a completed order without one sale movement per item.
#   bench/checkout.sh               # 10 s per run
#   DURATION=30s bench/checkout.sh
#   POS_BUILD_DIR=/path/to/build bench/checkout.sh   # that build's pos-server
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

OUTLETS=10
PRODUCTS=100
TAX_RATE=0.1
STOCK=900000000 # per product and outlet: no run takes it to 0
SEEDED_ORDERS=3000 # completed orders of 3 items already there
PICKS=1000
CONNECTIONS=64
DURATION=${DURATION:-10s}
WARM_UP=2 # seconds each client runs before it is measured
ORDER_TYPE=takeout
REF_ROLE=pos_bench_ref # pgbench's role, so its statements count apart
REF_PASSWORD=pos-bench-ref-password

bench_prepare --target pos-server
trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_measured_stack "$CONNECTIONS"
bench_sql -v org="$BENCH_ORG_ID" -v outlets="$OUTLETS" -v tax="$TAX_RATE" <<'SQL' >/dev/null
INSERT INTO outlets (organization_id, name, currency)
SELECT :'org', 'Bench Outlet ' || n, 'USD' FROM generate_series(2, :outlets) AS n;
UPDATE outlets SET tax_rate = :tax WHERE organization_id = :'org';
SQL
bench_seed_catalogue "$PRODUCTS"
METHOD_ID=$(bench_sql -At -v org="$BENCH_ORG_ID" -v picks="$PICKS" -v stock="$STOCK" \
    -v ref_role="$REF_ROLE" -v ref_password="$REF_PASSWORD" -v owner="$BENCH_PG_USER" <<'SQL'
INSERT INTO inventory (outlet_id, product_id, quantity, reorder_level)
SELECT o.id, p.id, :stock, 0 FROM outlets o, products p
WHERE o.organization_id = :'org' AND p.organization_id = :'org';
CREATE TABLE bench_picks (k integer PRIMARY KEY, outlet_id uuid NOT NULL,
                          product_1 uuid NOT NULL, product_2 uuid NOT NULL, product_3 uuid NOT NULL);
INSERT INTO bench_picks
SELECT k, outlet_id, products[1], products[2], products[3] FROM (
  SELECT k, o.ids[1 + floor(random() * cardinality(o.ids))::int] AS outlet_id,
         ARRAY(SELECT x FROM unnest(ARRAY[p.ids[1 + floor(random() * cardinality(p.ids))::int],
                                          p.ids[1 + floor(random() * cardinality(p.ids))::int],
                                          p.ids[1 + floor(random() * cardinality(p.ids))::int]])
               AS x ORDER BY x) AS products
  FROM generate_series(1, :picks) AS k,
       (SELECT array_agg(id) AS ids FROM outlets WHERE organization_id = :'org') AS o,
       (SELECT array_agg(id) AS ids FROM products WHERE organization_id = :'org') AS p) AS drawn;
VACUUM ANALYZE bench_picks, inventory;
CREATE ROLE :"ref_role" LOGIN PASSWORD :'ref_password' IN ROLE :"owner";
GRANT SELECT ON bench_picks TO :"ref_role";
INSERT INTO payment_methods (organization_id, name, type)
VALUES (:'org', 'Bench Cash', 'cash') RETURNING id;
SQL
)

# A sales history, so that every table the checkout reads has rows and
# statistics before the first statement is planned: on tables analyzed
# empty, both sides would plan scans and measure those.
bench_sql -v org="$BENCH_ORG_ID" -v user_id="$BENCH_ADMIN_ID" -v method="$METHOD_ID" \
    -v orders="$SEEDED_ORDERS" <<'SQL' >/dev/null
INSERT INTO orders (organization_id, outlet_id, user_id, order_number, order_type, status,
                    subtotal, tax_amount, total_amount, payment_status)
SELECT :'org', o.ids[1 + n % cardinality(o.ids)], :'user_id', 'SEED/' || n, 'takeout',
       'completed', 3, 0, 3, 'completed'
FROM generate_series(1, :orders) AS n,
     (SELECT array_agg(id) AS ids FROM outlets WHERE organization_id = :'org') AS o;
INSERT INTO order_items (order_id, product_id, quantity, unit_price, total_price)
SELECT o.id, p.ids[1 + (abs(hashtext(o.id::text)) + k) % cardinality(p.ids)], 1, 1, 1
FROM orders o, generate_series(1, 3) AS k,
     (SELECT array_agg(id) AS ids FROM products WHERE organization_id = :'org') AS p
WHERE o.organization_id = :'org';
INSERT INTO payments (order_id, payment_method_id, amount, status)
SELECT id, :'method', 3, 'completed' FROM orders WHERE organization_id = :'org';
INSERT INTO inventory_movements (organization_id, outlet_id, item_id, item_type, movement_type,
    quantity, previous_quantity, new_quantity, reference_type, reference_id, order_id,
    payment_id, user_id, reason)
SELECT :'org', o.outlet_id, i.product_id, 'PRODUCT', 'sale', -1, 1, 0, 'payment', p.id, o.id,
       p.id, :'user_id', 'Sale from order payment'
FROM orders o JOIN order_items i ON i.order_id = o.id JOIN payments p ON p.order_id = o.id
WHERE o.organization_id = :'org';
VACUUM ANALYZE orders, order_items, payments, inventory_movements, inventory, order_sequences;
SQL

WORK=$BENCH_WORK_DIR/checkout
mkdir -p "$WORK"
# The sign-up's outlet first: the one-outlet case sells there.
mapfile -t outlet_ids < <(bench_sql -At -v org="$BENCH_ORG_ID" -v first="$BENCH_OUTLET_ID" <<'SQL'
SELECT id FROM outlets WHERE organization_id = :'org' ORDER BY id <> :'first', id;
SQL
)
# The picks as the lines of a Lua table.
picks_lua=$(bench_sql -At -c "SELECT format('  {\"%s\", \"%s\", \"%s\", \"%s\"},', outlet_id,
    product_1, product_2, product_3) FROM bench_picks ORDER BY k")
first_product=$(bench_sql -At -c 'SELECT product_1 FROM bench_picks ORDER BY k LIMIT 1')
# shellcheck disable=SC2034 # read by bench_run_pgbench
seconds=$(bench_seconds "$DURATION")

# --- What the clients send ----------------------------------------------------

# checkout_lua FILE OUTLET: a checkout per turn of each connection, at the
# pick's outlet or, when OUTLET is given, always there. Each wrk thread holds
# one connection, so its script sees the order's answer before it sends the
# payment, and times the checkout from the order's request to the payment's
# answer. done() prints "checkouts N failures N seconds S p50 MS p99 MS".
checkout_lua() {
    local file=$1 outlet=${2:-}
    cat >"$file" <<EOF
local ffi = require("ffi")
ffi.cdef[[
typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
int clock_gettime(int clock, bench_timespec *now);
]]
local clock = ffi.new("bench_timespec")
local function now_us()
  ffi.C.clock_gettime(1, clock)
  return tonumber(clock.tv_sec) * 1e6 + tonumber(clock.tv_nsec) / 1e3
end

local headers = {["Content-Type"] = "application/json",
                 ["Authorization"] = "Bearer $BENCH_TOKEN"}
local order_body = '{"outlet_id": "%s", "order_type": "$ORDER_TYPE", "order_items": ['
  .. '{"product_id": "%s", "quantity": %d}, {"product_id": "%s", "quantity": %d}, '
  .. '{"product_id": "%s", "quantity": %d}]}'
local payment_body = '{"order_id": "%s", "payment_method_id": "$METHOD_ID", "amount": %s}'
local fixed_outlet = "$outlet"
local picks = {
$picks_lua
}

local threads = {}
function setup(thread)
  thread:set("seed", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  math.randomseed(seed * 7919 + os.time())
  checkouts, failures, latencies = 0, 0, {}
  paying, started = nil, 0
end

function request()
  if paying then
    return wrk.format("POST", "/api/v1/payments", headers,
                      string.format(payment_body, paying.id, paying.amount))
  end
  local pick = picks[math.random(1, #picks)]
  local outlet = fixed_outlet ~= "" and fixed_outlet or pick[1]
  started = now_us()
  return wrk.format("POST", "/api/v1/orders", headers,
                    string.format(order_body, outlet, pick[2], math.random(1, 3), pick[3],
                                  math.random(1, 3), pick[4], math.random(1, 3)))
end

function response(status, headers, body)
  if paying then
    paying = nil
    if status == 200 then
      checkouts = checkouts + 1
      latencies[#latencies + 1] = now_us() - started
    else
      failures = failures + 1
    end
    return
  end
  local id = status == 200 and body:match('"data":{"id":"([^"]+)"')
  local amount = status == 200 and body:match('"total_amount":([^,}]+)')
  if id and amount then
    paying = {id = id, amount = amount}
  else
    failures = failures + 1
  end
end

function done(summary, latency, requests)
  local all, count, failed = {}, 0, 0
  for _, thread in ipairs(threads) do
    count = count + thread:get("checkouts")
    failed = failed + thread:get("failures")
    for _, value in ipairs(thread:get("latencies")) do all[#all + 1] = value end
  end
  table.sort(all)
  local function at(share) return #all > 0 and all[math.floor(#all * share) + 1] / 1000 or 0 end
  io.write(string.format("checkouts %d failures %d seconds %.3f p50 %.2f p99 %.2f\n", count,
                         failed, summary.duration / 1e6, at(0.50), at(0.99)))
end
EOF
}
checkout_lua "$WORK/spread.lua"
checkout_lua "$WORK/hot.lua" "${outlet_ids[0]}"

# One checkout by hand before anything is measured.
order=$(curl -s --max-time 10 -X POST -H "Authorization: Bearer $BENCH_TOKEN" \
    -H 'Content-Type: application/json' "$BENCH_URL/api/v1/orders" -d @- <<EOF
{"outlet_id": "${outlet_ids[0]}", "order_type": "$ORDER_TYPE", "order_items": [
 {"product_id": "$first_product", "quantity": 1}]}
EOF
)
order_id=$(jq -er '.data.id' <<<"$order") || {
    echo "checkout: POST /api/v1/orders answers: $order" >&2
    exit 1
}
paid=$(curl -s --max-time 10 -X POST -H "Authorization: Bearer $BENCH_TOKEN" \
    -H 'Content-Type: application/json' "$BENCH_URL/api/v1/payments" \
    -d "{\"order_id\": \"$order_id\", \"payment_method_id\": \"$METHOD_ID\", \"amount\": $(jq -r '.data.total_amount' <<<"$order")}")
if [[ $(jq -r '.data.status' <<<"$paid") != completed ]]; then
    echo "checkout: POST /api/v1/payments answers: $paid" >&2
    exit 1
fi

# --- The same statements as a pgbench script ------------------------------------

# The creation (bench_order_create_sql), then the payment as the server runs
# it. pgbench makes no UUID and binds no NULL: ids come from gen_random_uuid()
# and the column defaults, unset columns are NULL literals; it cannot read
# the three item ids back from one insert, so it reads them in one statement
# of the same table in the place of the server's read of the items.
{
    bench_order_create_sql
    cat <<EOF
\set sold_1 0 - :q1
\set sold_2 0 - :q2
\set sold_3 0 - :q3
$BENCH_USER_RELOAD
BEGIN;
SELECT id, organization_id, outlet_id, user_id, customer_id, order_number, table_number,
       order_type, status, subtotal, tax_amount, discount_amount, total_amount, total_cost,
       payment_status, refund_amount, is_void, is_refund, void_reason, voided_at, voided_by,
       refund_reason, refunded_at, refunded_by, metadata, created_at, updated_at
FROM orders WHERE id = :order_id AND organization_id = :org_id FOR UPDATE;
SELECT id, organization_id, name, type, processor, configuration, is_active, created_at,
       updated_at
FROM payment_methods WHERE id = :method_id AND organization_id = :org_id;
WITH target AS (
SELECT o.id FROM orders o WHERE o.id = :order_id AND o.organization_id = :org_id
AND NOT EXISTS (SELECT 1 FROM unnest(:no_ids::uuid[]) AS s(order_item_id)
WHERE NOT EXISTS (SELECT 1 FROM order_items i
WHERE i.id = s.order_item_id AND i.order_id = o.id))),
payment AS (
INSERT INTO payments (id, order_id, payment_method_id, amount, status, transaction_id,
    split_number, split_total, split_description, refund_amount, refund_reason, refunded_at,
    refunded_by, metadata, created_at, updated_at)
SELECT gen_random_uuid(), t.id, :method_id, :total, :completed, NULL, 1, 1, NULL, :zero, NULL,
    NULL, NULL, '{}'::jsonb, now(), now()
FROM target t RETURNING id, metadata),
shares AS (
INSERT INTO payment_order_items (id, payment_id, order_item_id, amount, created_at, updated_at)
SELECT s.id, p.id, s.order_item_id, s.amount, now(), now() FROM payment p,
unnest(:no_ids::uuid[], :no_ids::uuid[], :no_amounts::numeric[]) AS s(id, order_item_id, amount))
SELECT id AS payment_id, metadata FROM payment \gset
UPDATE orders SET payment_status = :completed, status = :completed, updated_at = now()
WHERE id = :order_id AND organization_id = :org_id;
SELECT (array_agg(i.id ORDER BY i.product_id, i.created_at, i.id))[1] AS item_1,
       (array_agg(i.id ORDER BY i.product_id, i.created_at, i.id))[2] AS item_2,
       (array_agg(i.id ORDER BY i.product_id, i.created_at, i.id))[3] AS item_3
FROM order_items i JOIN orders o ON o.id = i.order_id AND o.organization_id = :org_id
WHERE i.order_id = ANY(ARRAY[:order_id]::uuid[]) \gset
EOF
    for n in 1 2 3; do
        cat <<EOF
WITH target AS (
SELECT o.id AS outlet_id, p.cost FROM outlets o JOIN products p ON p.id = :product_$n
AND p.organization_id = o.organization_id
WHERE o.id = :outlet_id AND o.organization_id = :org_id FOR SHARE OF p),
locked AS (
SELECT i.quantity FROM inventory i JOIN target t ON t.outlet_id = i.outlet_id
WHERE i.product_id = :product_$n FOR UPDATE OF i),
changed AS (
INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at)
SELECT gen_random_uuid(), t.outlet_id, :product_$n, GREATEST(:sold_$n::bigint, 0), 0, now()
FROM target t LEFT JOIN locked ON true
ON CONFLICT (outlet_id, product_id) DO UPDATE
SET quantity = GREATEST(inventory.quantity + :sold_$n::bigint, 0),
updated_at = EXCLUDED.updated_at
WHERE EXISTS (SELECT 1 FROM locked)
RETURNING id, outlet_id, product_id, quantity, reorder_level, updated_at)
SELECT EXISTS (SELECT 1 FROM target) AS in_scope, c.id, c.outlet_id, c.product_id,
c.quantity, c.reorder_level, c.updated_at,
COALESCE((SELECT quantity FROM locked), 0) AS previous_quantity,
(SELECT cost FROM target) AS product_cost
FROM (SELECT 1) AS one LEFT JOIN changed c ON true \gset stock_${n}_
\set before_$n :stock_${n}_quantity + :q$n
EOF
    done
    cat <<EOF
INSERT INTO inventory_movements (id, organization_id, outlet_id, item_id, item_type,
    movement_type, quantity, previous_quantity, new_quantity, unit_cost, total_cost,
    reference_type, reference_id, order_id, payment_id, user_id, reason, notes, metadata,
    created_at)
SELECT gen_random_uuid(), :org_id, m.outlet_id, m.item_id, 'PRODUCT', 'sale', m.quantity,
    m.previous_quantity, m.new_quantity, m.unit_cost, m.total_cost, 'payment', :payment_id,
    :order_id, :payment_id, :user_id, 'Sale from order payment',
    'Order: ' || :number_prefix || lpad(:sequence_number, 6, '0') || ', Payment: ' || :payment_id,
    jsonb_build_object('order_item_id', m.item), now()
FROM unnest(ARRAY[:outlet_id, :outlet_id, :outlet_id]::uuid[],
    ARRAY[:product_1, :product_2, :product_3]::uuid[],
    ARRAY[:sold_1, :sold_2, :sold_3]::numeric[], ARRAY[:before_1, :before_2, :before_3]::numeric[],
    ARRAY[:stock_1_quantity, :stock_2_quantity, :stock_3_quantity]::numeric[],
    ARRAY[:p1_cost, :p2_cost, :p3_cost]::numeric[], ARRAY[:c1, :c2, :c3]::numeric[],
    ARRAY[:item_1, :item_2, :item_3]::text[])
AS m(outlet_id, item_id, quantity, previous_quantity, new_quantity, unit_cost, total_cost, item);
EOF
    echo 'COMMIT;'
} >"$WORK/checkout.sql"

CHECKOUT_ARGS=(-D "user_id=$BENCH_ADMIN_ID" -D "org_id=$BENCH_ORG_ID" -D "picks=$PICKS"
    -D "outlet_id=${outlet_ids[0]}"
    -D "new_sequence_id=$(bench_sql -At -c 'SELECT gen_random_uuid()')"
    -D "year=$(date +%Y)" -D "month=$(date +%-m)" -D "number_prefix=ORD/$(date +%Y%m)/"
    -D "now=$(date -u +%FT%TZ)" -D "order_type=$ORDER_TYPE" -D status=pending -D zero=0
    -D no=false -D 'no_variants={}' -D "method_id=$METHOD_ID" -D completed=completed
    -D 'no_ids={}' -D 'no_amounts={}' -f "$WORK/checkout.sql")

# --- Measuring -----------------------------------------------------------------

# case, checkouts/s, p50, p99, server µs/checkout, wrk CPU, pgbench tps, p50, p99, its
# CPU, its µs/checkout, ratio (tab-separated)
ROWS=()
NOTES=() # lines printed under the table

# db_ms ROLE REQUESTS: the time PostgreSQL spent executing ROLE's statements
# (lock waits included) since the last reset, per request, in ms.
db_ms() {
    bench_sql -At -v role="$1" -v requests="$2" <<'SQL'
SELECT round((sum(s.total_exec_time) / :requests)::numeric, 2)
FROM pg_stat_statements s JOIN pg_roles r ON r.oid = s.userid
WHERE r.rolname = :'role' AND s.query !~ '\mbench_\w'
  AND s.dbid = (SELECT oid FROM pg_database WHERE datname = current_database());
SQL
}

# run_wrk LUA: sets WRK_CELLS (checkouts/s, p50, p99, the server's CPU per
# checkout and wrk's busy threads) and writes the server's statement shapes
# to $WORK/server.shapes.
run_wrk() {
    local out="$WORK/wrk.out" checkouts failures cpu
    wrk "-t$CONNECTIONS" "-c$CONNECTIONS" "-d${WARM_UP}s" -s "$1" "$BENCH_URL" >/dev/null
    bench_reset_statements
    bench_cpu_start "$BENCH_SERVER_PID"
    # Queued on one counter and its stock rows, a request can wait longer
    # than wrk's 2 s default.
    /usr/bin/time -f '%U %S %e' -o "$WORK/wrk.time" \
        wrk "-t$CONNECTIONS" "-c$CONNECTIONS" "-d$DURATION" --timeout 10s -s "$1" "$BENCH_URL" \
        >"$out"
    read -r checkouts failures < <(awk '$1 == "checkouts" { print $2, $4 }' "$out")
    bench_cpu_stop "$checkouts"
    cpu=$BENCH_CPU_US$'\t'$(bench_cpu_cell "$(bench_client_cpu "$WORK/wrk.time")" "$CONNECTIONS")
    bench_statement_shapes "$BENCH_PG_USER" "$checkouts" >"$WORK/server.shapes"
    SERVER_DB_MS=$(db_ms "$BENCH_PG_USER" "$checkouts")
    WRK_CELLS=$(awk -v cpu="$cpu" '$1 == "checkouts" {
        printf "%.0f\t%.2fms\t%.2fms\t%s\n", $2 / $6, $8, $10, cpu }' "$out")
    if ((failures > 0)); then NOTES+=("$CASE: $failures requests not answered 200"); fi
    if grep -q 'Socket errors' "$out"; then
        NOTES+=("$CASE: $(grep 'Socket errors' "$out" | tr -s ' ')")
    fi
}

# slowest SHAPES_FILE: its three shapes of the most execution time per
# request, on one line.
slowest() {
    sort -t $'\t' -k3,3 -rn "$1" | head -3 |
        awk -F '\t' '{ printf "%s%s %s ms", (NR > 1 ? ", " : ""), $1, $3 }'
}

# measure CASE LUA PGBENCH_ARGS...: the server, then pgbench on the same statements.
measure() {
    CASE=$1
    local lua=$2
    shift 2
    echo "checkout: $CASE" >&2
    run_wrk "$lua"
    bench_run_pgbench "$@"
    NOTES+=("$CASE, PostgreSQL's execution time per checkout (lock waits included): server ${SERVER_DB_MS} ms, pgbench $(db_ms "$REF_ROLE" "$PGBENCH_TRANSACTIONS") ms")
    ROWS+=("$CASE"$'\t'"$WRK_CELLS"$'\t'"$PGBENCH_CELLS"$'\t'"$(bench_ratio_to_pgbench "$WRK_CELLS")")
    NOTES+=("$CASE, the server's statements per checkout: $(bench_shapes_line "$WORK/server.shapes")")
    local server_slowest pgbench_slowest
    server_slowest=$(slowest "$WORK/server.shapes")
    pgbench_slowest=$(slowest "$WORK/pgbench.shapes")
    NOTES+=("$CASE, the most PostgreSQL time per checkout: server $server_slowest; pgbench $pgbench_slowest")
    local warning
    while IFS= read -r warning; do
        NOTES+=("$warning")
    done < <(bench_statement_drift "$CASE" "$WORK/server.shapes" "$WORK/pgbench.shapes")
}

load_before=$(cut -d ' ' -f 1 /proc/loadavg)
measure "checkout, $OUTLETS outlets" "$WORK/spread.lua" -D "outlets=$OUTLETS" "${CHECKOUT_ARGS[@]}"
measure "checkout, one outlet" "$WORK/hot.lua" -D outlets=1 "${CHECKOUT_ARGS[@]}"

# Every completed order holds one sale movement per item.
unsold=$(bench_sql -At -v org="$BENCH_ORG_ID" <<'SQL'
SELECT count(*) FROM orders o WHERE o.organization_id = :'org' AND o.status = 'completed'
AND (SELECT count(*) FROM inventory_movements m WHERE m.order_id = o.id AND m.movement_type = 'sale')
    <> (SELECT count(*) FROM order_items i WHERE i.order_id = o.id);
SQL
)
if ((unsold > 0)); then
    NOTES+=("WARNING: $unsold completed orders do not hold one sale movement per item")
fi

echo "machine: $(nproc) cores, load average $load_before as the runs began"
echo "$CONNECTIONS connections, $DURATION per run after ${WARM_UP} s of warm-up;" \
    "wrk -t$CONNECTIONS, pgbench -M prepared -j$(bench_pgbench_threads "$CONNECTIONS") (plus one" \
    "read of its drawn outlet and products per checkout); a checkout's latency runs from the" \
    "order's request to the payment's answer; a client's CPU is its busy cores of its threads" \
    "(user + system time over the run's wall time), µs/checkout the CPU time per checkout;" \
    "BEGIN and COMMIT not counted among the statements"
{
    printf 'case\tcheckouts/s\tp50\tp99\tserver µs/checkout\twrk CPU\tpgbench tps\tp50\tp99\tpgbench CPU\tpgbench µs/checkout\tserver/pgbench\n'
    printf '%s\n' "${ROWS[@]}"
} | column -t -s $'\t'
if ((${#NOTES[@]} > 0)); then printf '%s\n' "${NOTES[@]}"; fi
