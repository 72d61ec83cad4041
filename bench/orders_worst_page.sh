#!/usr/bin/env bash
# The largest list page of orders the caps allow: on a throwaway stack, one
# signed-up organization gets 100 orders (a page's most) of 500 lines each (an
# order's most), inserted by SQL. Each line's notes are 86 control characters,
# which an answer writes as six bytes each: 518 of the 524 bytes of JSON text a
# line may carry when 500 lines share an order's 256 KiB; each order's metadata
# is at its 16 KiB bound. Then PAGES requests of GET /api/v1/orders?limit=100
# run one after another. Prints the answer's size and time, and the server's
# resident memory (VmRSS, VmHWM) before, after the pages and after a few idle
# seconds.
#   bench/orders_worst_page.sh
#   PAGES=10 IDLE_SECONDS=10 bench/orders_worst_page.sh
#   POS_BUILD_DIR=/path/to/build bench/orders_worst_page.sh   # that build's pos-server
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

ORDERS=100
LINES=500
NOTE_CHARACTERS=86
PAGES=${PAGES:-5}
IDLE_SECONDS=${IDLE_SECONDS:-5}

bench_prepare --target pos-server

trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_stack

bench_sign_up
bench_seed_catalogue 1 >/dev/null
bench_sql -q -v org="$BENCH_ORG_ID" -v outlet="$BENCH_OUTLET_ID" -v user="$BENCH_ADMIN_ID" \
    -v orders="$ORDERS" -v lines="$LINES" -v notes="$NOTE_CHARACTERS" <<'SQL'
INSERT INTO orders (organization_id, outlet_id, user_id, order_number, table_number, order_type,
                    subtotal, tax_amount, total_amount, metadata, created_at, updated_at)
SELECT :'org', :'outlet', :'user', 'ORD/WORST/' || n, repeat(chr(1), 20), repeat(chr(1), 50),
       500, 0, 500,
       jsonb_build_object('customer_name', repeat(chr(1), 255), 'fat', repeat('x', 14000)),
       now() - n * interval '1 second', now()
FROM generate_series(1, :orders) AS n;
INSERT INTO order_items (order_id, product_id, quantity, unit_price, total_price, notes,
                         created_at, updated_at)
SELECT o.id, (SELECT id FROM products WHERE organization_id = :'org' LIMIT 1), 1, 1, 1,
       repeat(chr(1), :notes), now() + l * interval '1 microsecond', now()
FROM orders o CROSS JOIN generate_series(1, :lines) AS l
WHERE o.organization_id = :'org';
VACUUM ANALYZE;
SQL
read -r line_bytes order_bytes < <(bench_sql -At -F ' ' -v org="$BENCH_ORG_ID" <<'SQL'
SELECT max(t.bytes), max(octet_length(o.metadata::text)) FROM orders o
JOIN (SELECT order_id, sum(octet_length(to_jsonb(notes)::text) + octet_length(modifiers::text)
                           + octet_length(metadata::text)) AS bytes
      FROM order_items GROUP BY order_id) t ON t.order_id = o.id
WHERE o.organization_id = :'org';
SQL
)
echo "server: $BENCH_SERVER_BIN (threads: ${BENCH_SERVER_THREADS:-0})"
echo "orders: $ORDERS x $LINES lines; line text per order $line_bytes bytes (cap 262144)," \
    "order metadata $order_bytes bytes (cap 16384); $PAGES pages of $ORDERS"
bench_memory "after seeding"

answers="$BENCH_WORK_DIR/pages.txt"
for ((i = 0; i < PAGES; i++)); do
    curl -s -o /dev/null -w '%{http_code} %{size_download} %{time_total}\n' \
        -H "Authorization: Bearer $BENCH_TOKEN" "$BENCH_URL/api/v1/orders?limit=$ORDERS"
done >"$answers"
bench_page_summary "$answers"
bench_memory "after the pages"
sleep "$IDLE_SECONDS"
bench_memory "after ${IDLE_SECONDS} s idle"
