#!/usr/bin/env bash
# The largest void the caps allow: on a throwaway stack, ORDERS orders of 500
# lines each (an order's most), inserted by SQL, are each voided in one
# POST /api/v1/orders/void of type "ITEM" naming all 500 lines (a void's most),
# one request after another. Each such void locks the order, reads its lines,
# writes every line and the order, and voids the order as a whole. Prints the
# statuses and the mean and worst time of a void.
#   bench/voids_worst.sh
#   ORDERS=20 bench/voids_worst.sh
#   POS_BUILD_DIR=/path/to/build bench/voids_worst.sh   # that build's pos-server
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

ORDERS=${ORDERS:-10}
LINES=500

bench_prepare --target pos-server

trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_stack

bench_sign_up
bench_seed_catalogue 1 >/dev/null
bench_sql -q -v org="$BENCH_ORG_ID" -v outlet="$BENCH_OUTLET_ID" -v user="$BENCH_ADMIN_ID" \
    -v orders="$ORDERS" -v lines="$LINES" <<'SQL'
INSERT INTO orders (organization_id, outlet_id, user_id, order_number, order_type,
                    subtotal, tax_amount, total_amount, created_at, updated_at)
SELECT :'org', :'outlet', :'user', 'ORD/VOID/' || n, 'dine_in', 1000, 0, 1000,
       now() - n * interval '1 second', now()
FROM generate_series(1, :orders) AS n;
INSERT INTO order_items (order_id, product_id, quantity, unit_price, total_price,
                         created_at, updated_at)
SELECT o.id, (SELECT id FROM products WHERE organization_id = :'org' LIMIT 1), 2, 1, 2,
       now() + l * interval '1 microsecond', now()
FROM orders o CROSS JOIN generate_series(1, :lines) AS l
WHERE o.organization_id = :'org';
VACUUM ANALYZE;
SQL

echo "server: $BENCH_SERVER_BIN (threads: ${BENCH_SERVER_THREADS:-0})"
echo "orders: $ORDERS x $LINES lines, each voided whole by its lines in one request"
bodies="$BENCH_WORK_DIR/voids"
mkdir -p "$bodies"
bench_sql -At -v org="$BENCH_ORG_ID" <<'SQL' | while IFS='|' read -r order body; do
SELECT o.id, json_build_object('order_id', o.id, 'reason', 'bench', 'type', 'ITEM',
           'items', json_agg(json_build_object('order_item_id', i.id, 'quantity', 2)))
FROM orders o JOIN order_items i ON i.order_id = o.id
WHERE o.organization_id = :'org' GROUP BY o.id;
SQL
    printf '%s' "$body" >"$bodies/$order.json"
done

answers="$BENCH_WORK_DIR/answers.txt"
for body in "$bodies"/*.json; do
    curl -s -o /dev/null -w '%{http_code} %{time_total}\n' -X POST \
        -H "Authorization: Bearer $BENCH_TOKEN" -d @"$body" "$BENCH_URL/api/v1/orders/void"
done >"$answers"
awk '{ n++; time += $2; if ($2 > worst) worst = $2; statuses[$1]++ }
    END {
        printf "voids: %d, status", n; for (s in statuses) printf " %s x%d", s, statuses[s]
        printf ", %.1f ms mean, %.1f ms worst\n", time / n * 1000, worst * 1000
    }' "$answers"
bench_sql -At -v org="$BENCH_ORG_ID" <<'SQL'
SELECT 'voided orders: ' || count(*) FILTER (WHERE is_void) || ' of ' || count(*)
FROM orders WHERE organization_id = :'org';
SQL
