#!/usr/bin/env bash
# Dining tables on a throwaway stack: one outlet with 200 tables, 100 of them
# occupied by an order each. wrk -t2 -c64 on loopback for each case:
#   GET  /api/v1/outlets/:id/tables/occupied   100 tables, each with its order
#   GET  /api/v1/tables?limit=100              one page, with the orders
#   POST /api/v1/tables/:id/occupy             all on one occupied table: every
#                                              request refused (the hot row)
#   POST /api/v1/tables/:id/occupy | release   a random one of the 100 free
#                                              tables, occupy or release at random
# After each case, the server's CPU time (user + system) per request, the
# statements it ran per request (pg_stat_statements, by shape, BEGIN and
# COMMIT aside) and the answers that were not 200.
#   bench/tables.sh                  # 10 s per case
#   DURATION=30s bench/tables.sh
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

CONNECTIONS=64
DURATION=${DURATION:-10s}
WARM_UP=2

bench_prepare --target pos-server
trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_measured_stack "$CONNECTIONS"

# 200 tables; the first 100 by name occupied, each by an order of its own.
bench_sql -v org="$BENCH_ORG_ID" -v outlet="$BENCH_OUTLET_ID" -v admin="$BENCH_ADMIN_ID" \
    <<'SQL' >/dev/null
INSERT INTO orders (id, organization_id, outlet_id, user_id, order_number, order_type,
                    subtotal, tax_amount, total_amount)
SELECT gen_random_uuid(), :'org', :'outlet', :'admin', 'BENCH/' || lpad(n::text, 3, '0'),
       'dine_in', 10, 1, 11
FROM generate_series(1, 100) AS n;
INSERT INTO tables (organization_id, outlet_id, table_name, status, order_id, start_time,
                    position_x, position_y, capacity)
SELECT :'org', :'outlet', 'T' || lpad(n::text, 3, '0'),
       CASE WHEN n <= 100 THEN 'occupied' ELSE 'available' END,
       o.id, CASE WHEN n <= 100 THEN now() END, n, 1, 4
FROM generate_series(1, 200) AS n
LEFT JOIN orders o ON o.order_number = 'BENCH/' || lpad(n::text, 3, '0')
                  AND o.organization_id = :'org';
VACUUM ANALYZE tables, orders;
CREATE EXTENSION IF NOT EXISTS pg_stat_statements;
SQL

WORK=$BENCH_WORK_DIR/tables
mkdir -p "$WORK"
mapfile -t busy < <(bench_sql -At -c "SELECT id FROM tables WHERE status = 'occupied' ORDER BY table_name")
mapfile -t free < <(bench_sql -At -c "SELECT id FROM tables WHERE status = 'available' ORDER BY table_name")
order=$(bench_sql -At -c "SELECT id FROM orders ORDER BY order_number LIMIT 1")

cat >"$WORK/get.lua" <<EOF
wrk.headers["Authorization"] = "Bearer $BENCH_TOKEN"
EOF

cat >"$WORK/hot.lua" <<EOF
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $BENCH_TOKEN"
wrk.body = '{"order_id": "$order", "start_time": "2027-01-02T12:00:00Z"}'
EOF

cat >"$WORK/cycle.lua" <<EOF
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $BENCH_TOKEN"
local occupy = '{"order_id": "$order", "start_time": "2027-01-02T12:00:00Z"}'
local release = '{"payment_amount": 25.5}'
local ids = {
$(printf '  "%s",\n' "${free[@]}")
}
request = function()
  local id = ids[math.random(1, #ids)]
  if math.random(0, 1) == 0 then
    return wrk.format(nil, "/api/v1/tables/" .. id .. "/occupy", nil, occupy)
  end
  return wrk.format(nil, "/api/v1/tables/" .. id .. "/release", nil, release)
end
EOF

# measure NAME LUA URL: one wrk case and what the server ran for it.
measure() {
    local name=$1 lua=$2 url=$3 out="$WORK/wrk.out" requests
    wrk -t2 "-c$CONNECTIONS" "-d${WARM_UP}s" -s "$lua" "$url" >/dev/null
    bench_reset_statements
    bench_cpu_start "$BENCH_SERVER_PID"
    wrk -t2 "-c$CONNECTIONS" "-d$DURATION" --timeout 10s --latency -s "$lua" "$url" >"$out"
    requests=$(bench_wrk_requests "$out")
    bench_wrk_summary "$name" <"$out"
    echo "  statements per request (shape, count, ms of PostgreSQL time):"
    bench_statement_shapes "$BENCH_PG_USER" "$requests" | sed 's/^/    /'
}

measure "occupied list of 100 tables" "$WORK/get.lua" \
    "$BENCH_URL/api/v1/outlets/$BENCH_OUTLET_ID/tables/occupied"
measure "list page of 100 tables" "$WORK/get.lua" "$BENCH_URL/api/v1/tables?limit=100"
measure "occupy refused on one occupied table" "$WORK/hot.lua" \
    "$BENCH_URL/api/v1/tables/${busy[0]}/occupy"
measure "occupy or release on 100 tables" "$WORK/cycle.lua" "$BENCH_URL"

# Whatever ran at once, each table is either occupied with its order and
# start time or available without them.
bench_sql -At <<'SQL'
SELECT 'tables in a mixed state: ' || count(*) FROM tables
WHERE (status = 'occupied') <> (order_id IS NOT NULL AND start_time IS NOT NULL);
SQL
