#!/usr/bin/env bash
# Orders next to what is under them, in one run on a throwaway stack (one
# organization, 10 outlets at 10 % tax, 100 products):
#   GET /api/v1/orders?limit=20, the newest page of 300 orders of 3 items
#   POST /api/v1/orders, 3 items, each request at a random one of the 10 outlets
#   POST /api/v1/orders, 3 items, every request at one outlet (one number counter)
# each next to pgbench running the same statements in the same transactions.
# The list runs first, while the 300 seeded orders are all there are.
# wrk -t2 -c64 and pgbench -M prepared -c64 on half the cores' threads
# (PGBENCH_THREADS sets them) on loopback, the same duration. pgbench's CPU is
# printed beside its figures as busy cores of its threads, so a pgbench
# limited by its client threads shows (a WARNING names it); the server's CPU
# per request (user + system time over the requests, in µs) sits beside
# pgbench's per transaction. A creation's statements: the token check's user
# reload, the order number's draw (one statement, before the transaction,
# that also checks the outlet and reads its tax rate), the products and
# variants read (one statement), then BEGIN, the order insert, the items
# insert (one statement), COMMIT. A list page's: the user reload, the count,
# the page, and its items with their product and variant names (one
# statement). The statements per request of both sides are compared by shape
# (pg_stat_statements) and a WARNING names a difference; so does an outlet
# whose number counter does not match its orders, or an order without its items.
#   bench/orders.sh               # 10 s per run
#   DURATION=30s bench/orders.sh
#   POS_BUILD_DIR=/path/to/build bench/orders.sh   # that build's pos-server
#   BEFORE_BIN=/path/to/old/pos-server bench/orders.sh   # each case on that
#       binary too (on the same database), a row "(before)" under the case's
#   IDEMPOTENCY=1 bench/orders.sh   # every creation with an Idempotency-Key
#       of its own: the server binds one transaction to the request (BEGIN,
#       the key's claim, the creation's statements with a savepoint for its
#       transaction, left unreleased, the answer kept in the key's row by a
#       statement that carries the COMMIT), and pgbench runs the same (its
#       COMMIT a round trip of its own); the list case is left out
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

OUTLETS=10
PRODUCTS=100
TAX_RATE=0.1
SEEDED_ORDERS=300
PAGE_LIMIT=20
PICKS=1000 # (outlet, three products) combinations pgbench draws from
CONNECTIONS=64
DURATION=${DURATION:-10s}
WARM_UP=2 # seconds each client runs before it is measured
ORDER_TYPE=dine_in
REF_ROLE=pos_bench_ref # pgbench's role, so its statements count apart
REF_PASSWORD=pos-bench-ref-password

if [[ -n "${BEFORE_BIN:-}" && ! -x "$BEFORE_BIN" ]]; then
    echo "orders: BEFORE_BIN is not an executable: $BEFORE_BIN" >&2
    exit 1
fi

bench_prepare --target pos-server

BEFORE_PID=""
stop_all() {
    if [[ -n "$BEFORE_PID" ]]; then stop_pid "$BEFORE_PID"; fi
    bench_stop_stack
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_measured_stack "$CONNECTIONS"
bench_sql -v org="$BENCH_ORG_ID" -v outlets="$OUTLETS" -v tax="$TAX_RATE" <<'SQL' >/dev/null
INSERT INTO outlets (organization_id, name, currency)
SELECT :'org', 'Bench Outlet ' || n, 'USD' FROM generate_series(2, :outlets) AS n;
UPDATE outlets SET tax_rate = :tax WHERE organization_id = :'org';
SQL
bench_seed_catalogue "$PRODUCTS"
bench_sql -v org="$BENCH_ORG_ID" -v picks="$PICKS" -v ref_role="$REF_ROLE" \
    -v ref_password="$REF_PASSWORD" -v owner="$BENCH_PG_USER" <<'SQL' >/dev/null
CREATE TABLE bench_picks (k integer PRIMARY KEY, outlet_id uuid NOT NULL,
                          product_1 uuid NOT NULL, product_2 uuid NOT NULL, product_3 uuid NOT NULL);
INSERT INTO bench_picks
SELECT k, o.ids[1 + floor(random() * cardinality(o.ids))::int],
       p.ids[1 + floor(random() * cardinality(p.ids))::int],
       p.ids[1 + floor(random() * cardinality(p.ids))::int],
       p.ids[1 + floor(random() * cardinality(p.ids))::int]
FROM generate_series(1, :picks) AS k,
     (SELECT array_agg(id) AS ids FROM outlets WHERE organization_id = :'org') AS o,
     (SELECT array_agg(id) AS ids FROM products WHERE organization_id = :'org') AS p;
VACUUM ANALYZE bench_picks;
CREATE ROLE :"ref_role" LOGIN PASSWORD :'ref_password' IN ROLE :"owner";
GRANT SELECT ON bench_picks TO :"ref_role";
SQL

WORK=$BENCH_WORK_DIR/orders
mkdir -p "$WORK"
# The sign-up's outlet first: the one-outlet case orders there.
mapfile -t outlet_ids < <(bench_sql -At -v org="$BENCH_ORG_ID" -v first="$BENCH_OUTLET_ID" <<'SQL'
SELECT id FROM outlets WHERE organization_id = :'org' ORDER BY id <> :'first', id;
SQL
)
mapfile -t product_ids < <(bench_sql -At -c 'SELECT id FROM products ORDER BY id')
# shellcheck disable=SC2034 # read by bench_run_pgbench
seconds=$(bench_seconds "$DURATION")

# --- What the clients send ----------------------------------------------------

# order_body OUTLET PRODUCT QUANTITY PRODUCT QUANTITY PRODUCT QUANTITY: a
# creation's body.
order_body() {
    printf '{"outlet_id": "%s", "order_type": "%s", "order_items": [' "$1" "$ORDER_TYPE"
    printf '{"product_id": "%s", "quantity": %s}, ' "$2" "$3" "$4" "$5"
    printf '{"product_id": "%s", "quantity": %s}]}' "$6" "$7"
}

# post_order BODY: POST /api/v1/orders; prints the status, the answer in $WORK/answer.json.
post_order() {
    curl -s --max-time 10 -o "$WORK/answer.json" -w '%{http_code}' -X POST \
        -H "Authorization: Bearer $BENCH_TOKEN" -H 'Content-Type: application/json' \
        -d "$1" "$BENCH_URL/api/v1/orders"
}

# key_lua: headers(), the extra headers of one creation: with IDEMPOTENCY, a
# key no other request of the run sends (wrk's thread number, a count).
key_lua() {
    if [[ -z "${IDEMPOTENCY:-}" ]]; then
        echo 'local function headers() return nil end'
        return
    fi
    cat <<EOF
local threads = 0
setup = function(thread)
  threads = threads + 1
  thread:set("thread_number", threads)
end
local run = os.time()
local sent = 0
-- wrk.format takes these instead of wrk.headers: a copy with the key added.
local function headers()
  sent = sent + 1
  local all = {}
  for name, value in pairs(wrk.headers) do all[name] = value end
  all["Idempotency-Key"] = "bench-" .. run .. "-" .. thread_number .. "-" .. sent
  return all
end
EOF
}

# create_lua FILE OUTLET_IDS...: creations at a random one of OUTLET_IDS, three
# random products, each 1 to 3 times.
create_lua() {
    local file=$1
    shift
    cat >"$file" <<EOF
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $BENCH_TOKEN"
local body = '$(order_body %s %s %d %s %d %s %d)'
local outlets = {
$(printf '  "%s",\n' "$@")
}
local products = {
$(printf '  "%s",\n' "${product_ids[@]}")
}
local function product()
  return products[math.random(1, #products)]
end
$(key_lua)
request = function()
  return wrk.format(nil, nil, headers(), string.format(body, outlets[math.random(1, #outlets)],
    product(), math.random(1, 3), product(), math.random(1, 3), product(), math.random(1, 3)))
end
EOF
}
create_lua "$WORK/spread.lua" "${outlet_ids[@]}"
create_lua "$WORK/hot.lua" "${outlet_ids[0]}"
cat >"$WORK/list.lua" <<EOF
wrk.headers["Authorization"] = "Bearer $BENCH_TOKEN"
EOF

# The route answers before anything is measured.
status=$(post_order "$(order_body "${outlet_ids[0]}" "${product_ids[0]}" 1 "${product_ids[1]}" 2 \
    "${product_ids[2]}" 3)")
if [[ $status != 200 ]]; then
    echo "orders: POST /api/v1/orders answers $status: $(cat "$WORK/answer.json")" >&2
    exit 1
fi
echo "orders: seeding $SEEDED_ORDERS orders" >&2
for ((i = 1; i < SEEDED_ORDERS; i++)); do
    status=$(post_order "$(order_body "${outlet_ids[i % OUTLETS]}" \
        "${product_ids[RANDOM % PRODUCTS]}" $((1 + RANDOM % 3)) \
        "${product_ids[RANDOM % PRODUCTS]}" $((1 + RANDOM % 3)) \
        "${product_ids[RANDOM % PRODUCTS]}" $((1 + RANDOM % 3)))")
    if [[ $status != 200 ]]; then
        echo "orders: seeding order $i answers $status: $(cat "$WORK/answer.json")" >&2
        exit 1
    fi
done
bench_sql -c 'VACUUM ANALYZE orders, order_items, order_sequences' >/dev/null

# --- The same statements as pgbench scripts -------------------------------------

# One creation: bench_order_create_sql (lib.sh), on bench_picks.
bench_order_create_sql >"$WORK/create.sql"
# With IDEMPOTENCY the creation runs inside the request's transaction: the
# key's claim first, the creation's own transaction as a savepoint, left
# unreleased, then its answer (an order of three items answers about 1.9 KB)
# kept in the key's row by the statement that carries the COMMIT. The server
# draws the number on its own, on another connection; here it comes before
# the BEGIN, which holds the same locks for the same time.
if [[ -n "${IDEMPOTENCY:-}" ]]; then
    cat >"$WORK/key_claim.sql" <<'EOF'
BEGIN;
\set r random(1, 1000000000000)
INSERT INTO idempotency_keys (organization_id, key, request_hash, created_at)
VALUES (:org_id, 'pgbench-' || :client_id || '-' || :r, repeat('a', 64), now())
ON CONFLICT (organization_id, key) DO UPDATE SET request_hash = EXCLUDED.request_hash,
created_at = EXCLUDED.created_at, status = 0, content_type = '', body = ''
WHERE idempotency_keys.created_at <= now() - interval '24 hours' RETURNING true AS claimed;
EOF
    cat >"$WORK/key_answer.sql" <<'EOF'
UPDATE idempotency_keys SET status = 200, content_type = 'application/json', body = repeat('x', 1900)
WHERE organization_id = :org_id AND key = 'pgbench-' || :client_id || '-' || :r;
COMMIT;
EOF
    awk -v claim="$WORK/key_claim.sql" -v answer="$WORK/key_answer.sql" '
        function emit(file, line) { while ((getline line < file) > 0) print line }
        $0 == "BEGIN;" { print "SAVEPOINT inner_transaction;"; next }
        $0 == "COMMIT;" { emit(answer); next }
        { print }
        /FROM drawn, outlet \\gset$/ { emit(claim) }' "$WORK/create.sql" >"$WORK/create_with_key.sql"
    mv "$WORK/create_with_key.sql" "$WORK/create.sql"
fi

# The list page: the newest orders do not change while it runs, so its ids
# are fixed values.
page_order_ids=$(bench_sql -At -v org="$BENCH_ORG_ID" -v limit="$PAGE_LIMIT" <<'SQL'
SELECT array_agg(id ORDER BY created_at DESC, id DESC) FROM (
  SELECT id, created_at FROM orders WHERE organization_id = :'org'
  ORDER BY created_at DESC, id DESC LIMIT :limit) AS page;
SQL
)
cat >"$WORK/list.sql" <<EOF
$BENCH_USER_RELOAD
SELECT COUNT(*) AS count FROM orders WHERE organization_id = :org_id;
SELECT id, organization_id, outlet_id, user_id, customer_id, order_number, table_number,
       order_type, status, subtotal, tax_amount, discount_amount, total_amount, total_cost,
       payment_status, refund_amount, is_void, is_refund, void_reason, voided_at, voided_by,
       refund_reason, refunded_at, refunded_by, metadata, created_at, updated_at
FROM orders WHERE organization_id = :org_id ORDER BY created_at DESC, id DESC
LIMIT :limit OFFSET :offset;
SELECT i.id, i.order_id, i.product_id, i.product_variant_id, i.quantity, i.unit_price,
       i.total_price, i.unit_cost, i.total_cost, i.refund_amount, i.refund_quantity,
       i.is_partially_refunded, i.is_fully_refunded, i.refund_reason, i.refunded_at,
       i.refunded_by, i.modifiers, i.notes, i.metadata, i.status, i.created_at, i.updated_at,
       p.name AS product_name, v.name AS product_variant_name
FROM order_items i JOIN orders o ON o.id = i.order_id AND o.organization_id = :org_id
LEFT JOIN products p ON p.id = i.product_id AND p.organization_id = :org_id
LEFT JOIN product_variants v ON v.id = i.product_variant_id AND v.product_id = p.id
WHERE i.order_id = ANY(:order_ids::uuid[]) ORDER BY i.created_at, i.id;
EOF

COMMON_ARGS=(-D "user_id=$BENCH_ADMIN_ID" -D "org_id=$BENCH_ORG_ID")
LIST_ARGS=("${COMMON_ARGS[@]}" -D "limit=$PAGE_LIMIT" -D offset=0
    -D "order_ids=$page_order_ids" -f "$WORK/list.sql")
CREATE_ARGS=("${COMMON_ARGS[@]}" -D "picks=$PICKS" -D "outlet_id=${outlet_ids[0]}"
    -D "new_sequence_id=$(bench_sql -At -c 'SELECT gen_random_uuid()')"
    -D "year=$(date +%Y)" -D "month=$(date +%-m)" -D "number_prefix=ORD/$(date +%Y%m)/"
    -D "now=$(date -u +%FT%TZ)" -D "order_type=$ORDER_TYPE" -D status=pending -D zero=0
    -D no=false -D 'no_variants={}' -f "$WORK/create.sql")

# --- Measuring -----------------------------------------------------------------

# case, server req/s, p50, p99, server µs/req, pgbench tps, p50, p99, its CPU, its µs/tx,
# ratio (tab-separated)
ROWS=()
NOTES=() # lines printed under the table

# run_wrk URL PID PATH LUA: sets WRK_CELLS (req/s, p50, p99, the CPU per
# request of the server PID) and writes the server's statement shapes to
# $WORK/server.shapes.
run_wrk() {
    local out="$WORK/wrk.out" requests
    wrk -t2 "-c$CONNECTIONS" "-d${WARM_UP}s" -s "$4" "$1$3" >/dev/null
    bench_reset_statements
    bench_cpu_start "$2"
    # Queued on one counter, a request can wait longer than wrk's 2 s default.
    wrk -t2 "-c$CONNECTIONS" "-d$DURATION" --timeout 10s --latency -s "$4" "$1$3" >"$out"
    requests=$(bench_wrk_requests "$out")
    bench_cpu_stop "$requests"
    bench_statement_shapes "$BENCH_PG_USER" "$requests" >"$WORK/server.shapes"
    WRK_CELLS=$(bench_wrk_cells "$out")$'\t'$BENCH_CPU_US
    if grep -qE 'Socket errors|Non-2xx' "$out"; then
        NOTES+=("$CASE: $(grep -E 'Socket errors|Non-2xx' "$out" | tr -s ' ' | paste -sd ';')")
    fi
}

# measure CASE PATH LUA PGBENCH_ARGS...: the before server (when given), the
# server, then pgbench on the same statements.
measure() {
    CASE=$1
    local path=$2 lua=$3 before_cells=""
    shift 3
    echo "orders: $CASE" >&2
    if [[ -n "$BEFORE_PID" ]]; then
        run_wrk "$BEFORE_URL" "$BEFORE_PID" "$path" "$lua"
        before_cells=$WRK_CELLS
    fi
    run_wrk "$BENCH_URL" "$BENCH_SERVER_PID" "$path" "$lua"
    bench_run_pgbench "$@"
    ROWS+=("$CASE"$'\t'"$WRK_CELLS"$'\t'"$PGBENCH_CELLS"$'\t'"$(bench_ratio_to_pgbench "$WRK_CELLS")")
    if [[ -n "$before_cells" ]]; then
        ROWS+=("$CASE (before)"$'\t'"$before_cells"$'\t'"$PGBENCH_CELLS"$'\t'"$(bench_ratio_to_pgbench "$before_cells")")
    fi
    NOTES+=("$CASE, the server's statements per request: $(bench_shapes_line "$WORK/server.shapes")")
    local warning
    while IFS= read -r warning; do
        NOTES+=("$warning")
    done < <(bench_statement_drift "$CASE" "$WORK/server.shapes" "$WORK/pgbench.shapes")
}

bench_start_before_server "$WORK/before"

load_before=$(cut -d ' ' -f 1 /proc/loadavg)
if [[ -z "${IDEMPOTENCY:-}" ]]; then
    measure "GET ?limit=$PAGE_LIMIT of $SEEDED_ORDERS" "/api/v1/orders?limit=$PAGE_LIMIT" \
        "$WORK/list.lua" "${LIST_ARGS[@]}"
fi
measure "POST, $OUTLETS outlets" /api/v1/orders "$WORK/spread.lua" -D "outlets=$OUTLETS" \
    "${CREATE_ARGS[@]}"
measure "POST, one outlet" /api/v1/orders "$WORK/hot.lua" -D outlets=1 "${CREATE_ARGS[@]}"

# Every draw made an order (no creation failed after its draw) and every
# order holds its three items.
read -r miscounted incomplete < <(bench_sql -At -F ' ' -v org="$BENCH_ORG_ID" <<'SQL'
SELECT (SELECT count(*) FROM order_sequences s WHERE s.organization_id = :'org'
        AND s.sequence_number <> (SELECT count(*) FROM orders o WHERE o.outlet_id = s.outlet_id)),
       (SELECT count(*) FROM orders o WHERE o.organization_id = :'org'
        AND (SELECT count(*) FROM order_items i WHERE i.order_id = o.id) <> 3);
SQL
)
if ((miscounted > 0)); then
    NOTES+=("WARNING: at $miscounted outlets the number counter does not match the orders")
fi
if ((incomplete > 0)); then
    NOTES+=("WARNING: $incomplete orders do not hold 3 items")
fi

echo "machine: $(nproc) cores, load average $load_before as the runs began"
echo "$CONNECTIONS connections, $DURATION per run after ${WARM_UP} s of warm-up; wrk -t2," \
    "pgbench -M prepared -j$(bench_pgbench_threads "$CONNECTIONS") (plus one read of its drawn" \
    "outlet and products per creation); pgbench's CPU is its busy cores of its threads (user +" \
    "system time over its wall time), µs/req and µs/tx the CPU time per request or transaction;" \
    "BEGIN and COMMIT not counted among the statements"
{
    printf 'case\tserver req/s\tp50\tp99\tserver µs/req\tpgbench tps\tp50\tp99\tpgbench CPU\tpgbench µs/tx\tserver/pgbench\n'
    printf '%s\n' "${ROWS[@]}"
} | column -t -s $'\t'
if ((${#NOTES[@]} > 0)); then printf '%s\n' "${NOTES[@]}"; fi
