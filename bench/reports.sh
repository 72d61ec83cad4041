#!/usr/bin/env bash
# The reports next to what is under them, on a throwaway stack: one
# organization with 100 products, two payment methods and 100,000 orders of
# 3 items (300,000 items) spread over 2026, seeded by SQL (1 % voided, 2 %
# refunded, the rest completed and paid; one payment each). Each report
#   GET /api/v1/analytics/{sales,products,payment-methods,dashboard,profit-loss}
# over June 2026 and over all of 2026, at 1 and at 16 clients, next to
# pgbench -M prepared running the same statements (the token check's user
# reload included) with the same values, the same duration. pgbench runs one
# thread per client up to half the cores (PGBENCH_THREADS sets them), and its
# CPU is printed beside its figures as busy cores of its threads, so a pgbench
# limited by its client threads shows (a WARNING names it); the server's CPU
# per request (user + system time over the requests, in µs) sits beside
# pgbench's per transaction. A WARNING names a
# statement the server ran that the pgbench script does not (compared by
# pg_stat_statements' query id), or a different number per request.
#   bench/reports.sh                 # 5 s per run
#   DURATION=10s bench/reports.sh
#   EXPLAIN=1 bench/reports.sh       # and print EXPLAIN ANALYZE of each statement
#   CLIENTS=1 bench/reports.sh       # only at 1 client
#   POS_BUILD_DIR=/path/to/build bench/reports.sh   # that build's pos-server
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

PRODUCTS=100
ORDERS=100000
ITEMS_PER_ORDER=3
DURATION=${DURATION:-5s}
WARM_UP=2 # seconds each client runs before it is measured
REF_ROLE=pos_bench_ref # pgbench's role, so its statements count apart
REF_PASSWORD=pos-bench-ref-password
read -ra CLIENT_COUNTS <<<"${CLIENTS:-1 16}"

bench_prepare --target pos-server
trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_measured_stack 16
bench_seed_catalogue "$PRODUCTS"
echo "reports: seeding $ORDERS orders of $ITEMS_PER_ORDER items" >&2
bench_sql -v org="$BENCH_ORG_ID" -v outlet="$BENCH_OUTLET_ID" -v admin="$BENCH_ADMIN_ID" \
    -v orders="$ORDERS" -v per_order="$ITEMS_PER_ORDER" -v ref_role="$REF_ROLE" \
    -v ref_password="$REF_PASSWORD" -v owner="$BENCH_PG_USER" <<'SQL' >/dev/null
INSERT INTO payment_methods (organization_id, name, type)
VALUES (:'org', 'Cash', 'cash'), (:'org', 'Card', 'card');
CREATE TEMP TABLE seed_orders AS
SELECT n, gen_random_uuid() AS id,
       '2026-01-01 00:00:00+00'::timestamptz + (n - 1) * (interval '365 days' / :orders) AS at
FROM generate_series(1, :orders) AS n;
CREATE TEMP TABLE seed_items AS
SELECT s.id AS order_id, p.id AS product_id, 1 + (s.n + k) % 3 AS quantity, p.price, p.cost, s.at
FROM seed_orders s CROSS JOIN generate_series(1, :per_order) AS k
JOIN (SELECT id, price, cost, row_number() OVER (ORDER BY id) - 1 AS i FROM products
      WHERE organization_id = :'org') AS p
  ON p.i = (s.n * 7 + k * 13) % (SELECT count(*) FROM products WHERE organization_id = :'org');
INSERT INTO orders (id, organization_id, outlet_id, user_id, order_number, order_type, status,
                    subtotal, tax_amount, discount_amount, total_amount, total_cost,
                    payment_status, is_void, is_refund, created_at, updated_at)
SELECT s.id, :'org', :'outlet', :'admin', 'BENCH-' || s.n, 'dine_in',
       CASE WHEN s.n % 100 = 0 THEN 'voided' ELSE 'completed' END,
       t.total, 0, 0, t.total, t.cost,
       CASE WHEN s.n % 100 = 0 THEN 'pending' WHEN s.n % 50 = 1 THEN 'refunded'
            ELSE 'completed' END,
       s.n % 100 = 0, s.n % 50 = 1, s.at, s.at
FROM seed_orders s JOIN (SELECT order_id, sum(price * quantity) AS total,
                                sum(cost * quantity) AS cost
                         FROM seed_items GROUP BY order_id) AS t ON t.order_id = s.id;
INSERT INTO order_items (order_id, product_id, quantity, unit_price, total_price, unit_cost,
                         total_cost, status, created_at, updated_at)
SELECT order_id, product_id, quantity, price, price * quantity, cost, cost * quantity,
       'completed', at, at FROM seed_items;
INSERT INTO payments (order_id, payment_method_id, amount, status, created_at, updated_at)
SELECT o.id, (SELECT id FROM payment_methods WHERE organization_id = :'org'
              AND name = CASE WHEN right(o.order_number, 1) IN ('0', '1', '2') THEN 'Card'
                              ELSE 'Cash' END),
       o.total_amount, CASE WHEN o.is_refund THEN 'refunded' ELSE 'completed' END,
       o.created_at + interval '1 minute', o.created_at + interval '1 minute'
FROM orders o WHERE o.organization_id = :'org' AND NOT o.is_void;
VACUUM ANALYZE;
CREATE ROLE :"ref_role" LOGIN PASSWORD :'ref_password' IN ROLE :"owner";
SQL

WORK=$BENCH_WORK_DIR/reports
mkdir -p "$WORK"
# shellcheck disable=SC2034 # read by bench_run_pgbench
seconds=$(bench_seconds "$DURATION")

# --- The statements of each report, as pgbench scripts --------------------------
# Variables appear in the order the server binds its parameters, so each
# statement is the server's own text (and query id).

NOT_VOIDED='WHERE o.organization_id = :org_id AND o.is_void = :no
  AND o.created_at >= :date_from AND o.created_at <= :date_to'
PAID='WHERE o.organization_id = :org_id AND p.status = :completed
  AND p.created_at >= :date_from AND p.created_at <= :date_to'
PROFITABLE="WHERE o.organization_id = :org_id AND o.status = :completed
  AND o.payment_status = :completed AND o.is_void = false AND o.is_refund = false
  AND o.created_at >= :date_from AND o.created_at <= :date_to"

# sales_sql FROM TO: the sales series by day.
sales_sql() {
    cat <<EOF
SELECT DATE(o.created_at) as date, COALESCE(SUM(o.total_amount), 0) as sales,
  COUNT(o.id) as orders, COALESCE(SUM(o.items), 0) as items,
  COALESCE(SUM(o.tax_amount), 0) as tax, COALESCE(SUM(o.discount_amount), 0) as discount,
  COALESCE(SUM(o.total_amount - o.tax_amount - o.discount_amount), 0) as net_sales
FROM (SELECT o.id, o.created_at, o.total_amount, o.tax_amount, o.discount_amount,
        SUM(oi.quantity) AS items FROM orders o LEFT JOIN order_items oi ON o.id = oi.order_id
      WHERE o.organization_id = :org_id AND o.is_void = :no
        AND o.created_at >= $1 AND o.created_at <= $2 GROUP BY o.id) o
GROUP BY date ORDER BY date ASC;
EOF
}

# products_sql LIMIT_VARIABLE
products_sql() {
    cat <<EOF
SELECT p.id as product_id, p.name as product_name, c.id as category_id,
  c.name as category_name, COALESCE(SUM(oi.quantity), 0) as quantity_sold,
  COALESCE(SUM(oi.total_price), 0) as revenue,
  CASE WHEN SUM(oi.quantity) > 0 THEN COALESCE(SUM(oi.total_price), 0) / SUM(oi.quantity)
  ELSE 0 END as average_price, COUNT(DISTINCT oi.order_id) as order_count
FROM order_items oi JOIN products p ON oi.product_id = p.id
JOIN categories c ON p.category_id = c.id JOIN orders o ON oi.order_id = o.id
$NOT_VOIDED
GROUP BY p.id, p.name, c.id, c.name ORDER BY revenue DESC LIMIT :$1;
EOF
}

payment_methods_sql() {
    cat <<EOF
SELECT pm.id as payment_method_id, pm.name as payment_method_name,
  pm.type as payment_method_type, COALESCE(SUM(p.amount), 0) as total_amount,
  COUNT(DISTINCT p.order_id) as order_count, COUNT(p.id) as payment_count
FROM payments p JOIN payment_methods pm ON p.payment_method_id = pm.id
JOIN orders o ON p.order_id = o.id
$PAID
GROUP BY pm.id, pm.name, pm.type ORDER BY total_amount DESC;
EOF
}

overview_sql() {
    cat <<'EOF'
SELECT COALESCE(SUM(CASE WHEN o.is_void = false THEN o.total_amount ELSE 0 END), 0)
  as total_sales, COUNT(CASE WHEN o.is_void = false THEN o.id END) as total_orders,
  CASE WHEN COUNT(CASE WHEN o.is_void = false THEN o.id END) > 0 THEN
  COALESCE(SUM(CASE WHEN o.is_void = false THEN o.total_amount ELSE 0 END), 0) /
  COUNT(CASE WHEN o.is_void = false THEN o.id END) ELSE 0 END as average_order_value,
  COUNT(DISTINCT o.customer_id) as total_customers,
  COUNT(CASE WHEN o.is_void = true THEN o.id END) as voided_orders,
  COUNT(CASE WHEN o.is_refund = true THEN o.id END) as refunded_orders FROM orders o
WHERE o.organization_id = :org_id AND o.created_at >= :date_from AND o.created_at <= :date_to;
EOF
}

profit_loss_sql() {
    cat <<EOF
SELECT COALESCE(SUM(o.total_amount), 0) as total_revenue,
  COALESCE(SUM(o.total_cost), 0) as total_cost,
  COALESCE(SUM(o.total_amount - o.total_cost), 0) as gross_profit,
  CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost) /
  SUM(o.total_amount)) * 100 ELSE 0 END as gross_profit_margin,
  COALESCE(SUM(o.tax_amount), 0) as total_tax,
  COALESCE(SUM(o.discount_amount), 0) as total_discount,
  COALESCE(SUM(o.total_amount - o.total_cost - o.discount_amount), 0) as net_profit,
  CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost -
  o.discount_amount) / SUM(o.total_amount)) * 100 ELSE 0 END as net_profit_margin,
  COUNT(o.id) as total_orders, CASE WHEN COUNT(o.id) > 0 THEN SUM(o.total_amount -
  o.total_cost - o.discount_amount) / COUNT(o.id) ELSE 0 END as average_profit,
  CASE WHEN SUM(o.total_cost) > 0 THEN (SUM(o.total_amount - o.total_cost) /
  SUM(o.total_cost)) * 100 ELSE 0 END as profitability_ratio FROM orders o
$PROFITABLE;
SELECT DATE_TRUNC('day', o.created_at) as date, COALESCE(SUM(o.total_amount), 0) as revenue,
  COALESCE(SUM(o.total_cost), 0) as cost,
  COALESCE(SUM(o.total_amount - o.total_cost), 0) as gross_profit,
  CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost) /
  SUM(o.total_amount)) * 100 ELSE 0 END as gross_profit_margin,
  COALESCE(SUM(o.tax_amount), 0) as tax, COALESCE(SUM(o.discount_amount), 0) as discount,
  COALESCE(SUM(o.total_amount - o.total_cost - o.discount_amount), 0) as net_profit,
  CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost -
  o.discount_amount) / SUM(o.total_amount)) * 100 ELSE 0 END as net_profit_margin,
  COUNT(o.id) as orders FROM orders o
$PROFITABLE
GROUP BY DATE_TRUNC('day', o.created_at) ORDER BY DATE_TRUNC('day', o.created_at);
SELECT p.id as product_id, p.name as product_name, c.id as category_id,
  c.name as category_name, SUM(oi.quantity) as quantity_sold,
  SUM(oi.total_price) as revenue, SUM(oi.total_cost) as cost,
  SUM(oi.total_price - oi.total_cost) as gross_profit,
  CASE WHEN SUM(oi.total_price) > 0 THEN (SUM(oi.total_price - oi.total_cost) /
  SUM(oi.total_price)) * 100 ELSE 0 END as gross_profit_margin,
  AVG(oi.unit_price) as average_price, AVG(oi.unit_cost) as average_cost,
  AVG(oi.unit_price - oi.unit_cost) as profit_per_unit
FROM order_items oi JOIN orders o ON oi.order_id = o.id
JOIN products p ON oi.product_id = p.id JOIN categories c ON p.category_id = c.id
$PROFITABLE
GROUP BY p.id, p.name, c.id, c.name ORDER BY gross_profit DESC LIMIT 20;
EOF
}

# report_sql REPORT: the statements one request of REPORT runs.
report_sql() {
    case "$1" in
        sales) sales_sql :date_from :date_to ;;
        products) products_sql limit ;;
        payment-methods) payment_methods_sql ;;
        dashboard)
            overview_sql
            products_sql top
            payment_methods_sql
            sales_sql :recent_from :date_to
            ;;
        profit-loss) profit_loss_sql ;;
    esac
}

for report in sales products payment-methods dashboard profit-loss; do
    { echo "$BENCH_USER_RELOAD"; report_sql "$report"; } >"$WORK/$report.sql"
done

# The windows: June and the whole year, as the API reads them and as the
# server binds them; the dashboard's recent sales are the 7 days before the end.
declare -A WINDOW_QUERY=([month]="date_from=01-06-2026&date_to=30-06-2026"
    [year]="date_from=01-01-2026&date_to=31-12-2026")
declare -A WINDOW_FROM=([month]=2026-06-01T00:00:00Z [year]=2026-01-01T00:00:00Z)
declare -A WINDOW_TO=([month]=2026-06-30T00:00:00Z [year]=2026-12-31T00:00:00Z)
declare -A RECENT_FROM=([month]=2026-06-23T00:00:00Z [year]=$(date -u -d "7 days ago" +%FT%TZ))

# pgbench_values WINDOW: the -D values of the scripts.
pgbench_values() {
    echo -D "user_id=$BENCH_ADMIN_ID" -D "org_id=$BENCH_ORG_ID" -D no=false \
        -D completed=completed -D limit=10 -D top=5 -D "date_from=${WINDOW_FROM[$1]}" \
        -D "date_to=${WINDOW_TO[$1]}" -D "recent_from=${RECENT_FROM[$1]}"
}

# The answers are reports before anything is measured.
for window in month year; do
    for report in sales products payment-methods dashboard profit-loss; do
        status=$(curl -s --max-time 30 -o "$WORK/answer.json" -w '%{http_code}' \
            -H "Authorization: Bearer $BENCH_TOKEN" \
            "$BENCH_URL/api/v1/analytics/$report?${WINDOW_QUERY[$window]}")
        if [[ $status != 200 ]]; then
            echo "reports: $report over the $window answers $status: $(cat "$WORK/answer.json")" >&2
            exit 1
        fi
    done
done

# EXPLAIN ANALYZE of every statement, psql taking the pgbench variables as literals.
if [[ -n "${EXPLAIN:-}" ]]; then
    for window in month year; do
        for report in sales products payment-methods dashboard profit-loss; do
            echo "---- $report over the $window"
            report_sql "$report" | sed 's/^SELECT /EXPLAIN (ANALYZE, BUFFERS) SELECT /' |
                bench_sql -q -v org_id="'$BENCH_ORG_ID'" -v no="'false'" \
                    -v completed="'completed'" -v limit=10 -v top=5 \
                    -v date_from="'${WINDOW_FROM[$window]}'" -v date_to="'${WINDOW_TO[$window]}'" \
                    -v recent_from="'${RECENT_FROM[$window]}'"
        done
    done
fi

# --- Measuring -----------------------------------------------------------------

# case, server req/s, p50, p99, server µs/req, pgbench tps, p50, p99, its CPU, its µs/tx,
# ratio (tab-separated)
ROWS=()
NOTES=() # lines printed under the table

# The query ids ROLE ran since the last reset, at least half as often as REQUESTS.
query_ids() {
    bench_sql -At -v role="$1" -v requests="$2" <<'SQL'
SELECT s.queryid FROM pg_stat_statements s JOIN pg_roles r ON r.oid = s.userid
WHERE r.rolname = :'role' AND s.calls * 2 >= :requests
  AND s.query !~* '^\s*(BEGIN|COMMIT)\s*;?\s*$'
  AND s.dbid = (SELECT oid FROM pg_database WHERE datname = current_database())
ORDER BY 1;
SQL
}

# exec_ms SHAPES_FILE: the ms of execution per request summed over a bench_statement_shapes file.
exec_ms() {
    awk -F '\t' '{ ms += $3 } END { printf "%.2f ms", ms }' "$1"
}

# run_wrk URL CLIENTS: sets WRK_CELLS (req/s, p50, p99, the server's CPU per
# request); the server's statement shapes go to $WORK/server.shapes, its
# query ids to $WORK/server.ids.
run_wrk() {
    local out="$WORK/wrk.out" requests threads=$(($2 < 2 ? 1 : 2))
    wrk "-t$threads" "-c$2" "-d${WARM_UP}s" -H "Authorization: Bearer $BENCH_TOKEN" "$1" \
        >/dev/null
    bench_reset_statements
    bench_cpu_start "$BENCH_SERVER_PID"
    wrk "-t$threads" "-c$2" "-d$DURATION" --timeout 30s --latency \
        -H "Authorization: Bearer $BENCH_TOKEN" "$1" >"$out"
    requests=$(bench_wrk_requests "$out")
    bench_cpu_stop "$requests"
    bench_statement_shapes "$BENCH_PG_USER" "$requests" >"$WORK/server.shapes"
    query_ids "$BENCH_PG_USER" "$requests" >"$WORK/server.ids"
    WRK_CELLS=$(bench_wrk_cells "$out")$'\t'$BENCH_CPU_US
    if grep -qE 'Socket errors|Non-2xx' "$out"; then
        NOTES+=("$CASE: $(grep -E 'Socket errors|Non-2xx' "$out" | tr -s ' ' | paste -sd ';')")
    fi
}

# measure REPORT WINDOW CLIENTS: the server, then pgbench on the same statements.
measure() {
    local report=$1 window=$2
    CONNECTIONS=$3
    CASE="$report, $window, $CONNECTIONS"
    if ((CONNECTIONS == 1)); then CASE+=" client"; else CASE+=" clients"; fi
    echo "reports: $CASE" >&2
    run_wrk "$BENCH_URL/api/v1/analytics/$report?${WINDOW_QUERY[$window]}" "$CONNECTIONS"
    # shellcheck disable=SC2046 # the values are words without spaces
    bench_run_pgbench $(pgbench_values "$window") -f "$WORK/$report.sql"
    query_ids "$REF_ROLE" "$PGBENCH_TRANSACTIONS" >"$WORK/pgbench.ids"
    ROWS+=("$CASE"$'\t'"$WRK_CELLS"$'\t'"$PGBENCH_CELLS"$'\t'"$(bench_ratio_to_pgbench "$WRK_CELLS")")
    # Where the time goes: the database's execution time per request on each side.
    NOTES+=("$CASE: execution in the database per request: server $(exec_ms \
        "$WORK/server.shapes"), pgbench $(exec_ms "$WORK/pgbench.shapes")")
    local warning missing
    while IFS= read -r warning; do
        NOTES+=("$warning")
    done < <(bench_statement_drift "$CASE" "$WORK/server.shapes" "$WORK/pgbench.shapes")
    missing=$(comm -23 "$WORK/server.ids" "$WORK/pgbench.ids" | wc -l)
    if ((missing > 0)); then
        NOTES+=("WARNING: $CASE: $missing statements of the server are not in the pgbench script")
    fi
}

load_before=$(cut -d ' ' -f 1 /proc/loadavg)
for window in month year; do
    for report in sales products payment-methods dashboard profit-loss; do
        for clients in "${CLIENT_COUNTS[@]}"; do
            measure "$report" "$window" "$clients"
        done
    done
done

echo "machine: $(nproc) cores, load average $load_before as the runs began"
echo "$ORDERS orders, $((ORDERS * ITEMS_PER_ORDER)) items; month: June 2026, year: 2026;" \
    "$DURATION per run after ${WARM_UP} s of warm-up; wrk -t1 at 1 client, -t2 at 16;" \
    "pgbench -M prepared, one thread per client up to $(bench_pgbench_threads 1000);" \
    "pgbench's CPU is its busy cores of its threads (user + system time over its wall time)," \
    "µs/req and µs/tx the CPU time per request or transaction"
{
    printf 'case\tserver req/s\tp50\tp99\tserver µs/req\tpgbench tps\tp50\tp99\tpgbench CPU\tpgbench µs/tx\tserver/pgbench\n'
    printf '%s\n' "${ROWS[@]}"
} | column -t -s $'\t'
if ((${#NOTES[@]} > 0)); then printf '%s\n' "${NOTES[@]}"; fi
