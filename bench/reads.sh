#!/usr/bin/env bash
# Read endpoints next to what is under them, in one run on a throwaway stack
# (10,000 products in 10 categories, two variants on most products):
#   GET /health                         next to nginx answering the same body
#   GET /api/v1/outlets/detail/:id      next to pgbench running the same SQL
#   GET /api/v1/products?page=&limit=10 next to pgbench running the same SQL
#   GET /api/v1/products/:id            next to pgbench running the same SQL
# wrk -c64 (-t4 on /health, -t2 on the endpoints) and pgbench -M prepared -c64
# on half the cores' threads (PGBENCH_THREADS sets them) on loopback, the same
# duration. A pgbench script runs the statements of one request: the token
# check's user reload and the endpoint's reads. After each endpoint the
# statements the server ran (pg_stat_statements) are compared with the
# script's, and a WARNING names any difference. The client CPU column is the
# busy cores of wrk or pgbench of its threads (CPU time over the run's wall
# time): near the thread count, the client was the limit, and a WARNING
# names a pgbench that was. The µs/req columns are CPU time (user + system)
# per request: the client's (pgbench's per transaction) and, from /proc, the
# server's (on nginx's row, its workers').
# Also: the server's peak and current RSS after the load, and its start-up
# time (start to the first answer on /health, best of 5).
#   bench/reads.sh                  # 10 s per run
#   DURATION=30s bench/reads.sh
#   POS_BUILD_DIR=/path/to/build bench/reads.sh   # that build's pos-server
#   BEFORE_BIN=/path/to/old/pos-server bench/reads.sh   # the same runs on
#                                   # a second server, same data and config
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

PRODUCTS=10000
PICKS=1000      # product ids wrk draws from
SCRIPT_PICKS=4  # products (and pages' ids) pgbench draws from, see its scripts
CONNECTIONS=64
DURATION=${DURATION:-10s}
REF_ROLE=pos_bench_ref # pgbench's role, so its statements count apart
REF_PASSWORD=pos-bench-ref-password

if [[ -n "${BEFORE_BIN:-}" && ! -x "$BEFORE_BIN" ]]; then
    echo "reads: BEFORE_BIN is not an executable: $BEFORE_BIN" >&2
    exit 1
fi
NGINX_BIN=$(command -v nginx || true)
if [[ -z "$NGINX_BIN" && -x /usr/sbin/nginx ]]; then
    NGINX_BIN=/usr/sbin/nginx
fi

bench_prepare --target pos-server

BEFORE_PID=""
NGINX_PID=""
stop_all() {
    if [[ -n "$BEFORE_PID" ]]; then stop_pid "$BEFORE_PID"; fi
    if [[ -n "$NGINX_PID" ]]; then stop_pid "$NGINX_PID"; fi
    bench_stop_stack
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_measured_stack "$CONNECTIONS"

echo "reads: seeding $PRODUCTS products" >&2
bench_seed_catalogue "$PRODUCTS"
bench_sql -v ref_role="$REF_ROLE" -v ref_password="$REF_PASSWORD" -v owner="$BENCH_PG_USER" <<'SQL'
CREATE ROLE :"ref_role" LOGIN PASSWORD :'ref_password' IN ROLE :"owner";
SQL

WORK=$BENCH_WORK_DIR/reads
mkdir -p "$WORK"

# --- What the clients send ----------------------------------------------------

pages=$((PRODUCTS / 10))
cat >"$WORK/list.lua" <<EOF
request = function()
  return wrk.format("GET", "/api/v1/products?page=" .. math.random(1, $pages) .. "&limit=10")
end
EOF

# Random products: id and its id as an array.
bench_sql -At -F ' ' -v n="$PICKS" >"$WORK/products.txt" <<'SQL'
SELECT id, ARRAY[id] FROM products ORDER BY random() LIMIT :n;
SQL
{
    echo "local ids = {"
    awk '{ printf "\"%s\",\n", $1 }' "$WORK/products.txt"
    echo "}"
    echo 'request = function()'
    echo '  return wrk.format("GET", "/api/v1/products/" .. ids[math.random(1, #ids)])'
    echo 'end'
} >"$WORK/get.lua"

# Random pages' product ids and category ids, in the server's page order, for
# the pgbench scripts' category and variant reads.
bench_sql -At -F ' ' -v org="$BENCH_ORG_ID" -v n="$SCRIPT_PICKS" -v pages="$pages" \
    >"$WORK/pages.txt" <<'SQL'
SELECT array_agg(p.id ORDER BY p.created_at, p.id),
       array_agg(p.category_id ORDER BY p.created_at, p.id)
FROM (SELECT page FROM generate_series(1, :pages) AS page ORDER BY random() LIMIT :n) AS pages
CROSS JOIN LATERAL (SELECT id, category_id, created_at FROM products
                    WHERE organization_id = :'org' ORDER BY created_at, id
                    LIMIT 10 OFFSET (page - 1) * 10) AS p
GROUP BY page;
SQL

# The statements one request runs, as pgbench scripts. pgbench draws numbers
# but not strings, so a script is written per picked product or page (@K@
# names its -D variables) and pgbench draws a script per transaction. A page
# script draws its offset, the one value that changes a page's cost (all rows
# sit in shared buffers), and reads its pick's categories and variants. Few
# picks: pgbench prepares a script's statements on each connection when it
# first draws it, blocking the thread, which on a loaded machine costs seconds.
cat >"$WORK/outlet.sql" <<EOF
$BENCH_USER_RELOAD
SELECT id, organization_id, name, address, timezone, currency, tax_rate, is_active,
       created_at, updated_at
FROM outlets WHERE id = :outlet_id AND organization_id = :org_id;
EOF
cat >"$WORK/list.template" <<EOF
\set offset 10 * random(0, $((pages - 1)))
$BENCH_USER_RELOAD
SELECT COUNT(*) AS count FROM products WHERE organization_id = :org_id;
SELECT id, organization_id, category_id, sku, name, description, price, cost, business_type,
       image_url, printer_type, unit_id, has_ingredients, metadata, is_active, created_at,
       updated_at
FROM products WHERE organization_id = :org_id ORDER BY created_at, id
LIMIT :limit OFFSET :offset;
SELECT id, organization_id, name, description, business_type, metadata, created_at, updated_at
FROM categories WHERE id = ANY(:categories_@K@::uuid[]) AND organization_id = :org_id;
SELECT id, product_id, name, price_modifier, cost, metadata, created_at, updated_at
FROM product_variants WHERE product_id = ANY(:products_@K@::uuid[]) ORDER BY created_at, id;
EOF
cat >"$WORK/get.template" <<EOF
$BENCH_USER_RELOAD
SELECT id, organization_id, category_id, sku, name, description, price, cost, business_type,
       image_url, printer_type, unit_id, has_ingredients, metadata, is_active, created_at,
       updated_at
FROM products WHERE id = :id_@K@ AND organization_id = :org_id;
SELECT id, organization_id, name, description, business_type, metadata, created_at, updated_at
FROM categories WHERE id = (SELECT category_id FROM products
                            WHERE id = :id_@K@ AND organization_id = :org_id)
AND organization_id = :org_id;
SELECT id, product_id, name, price_modifier, cost, metadata, created_at, updated_at
FROM product_variants WHERE product_id = ANY(:products_@K@::uuid[]) ORDER BY created_at, id;
EOF

COMMON_ARGS=(-D "user_id=$BENCH_ADMIN_ID" -D "org_id=$BENCH_ORG_ID"
    -D "outlet_id=$BENCH_OUTLET_ID" -D limit=10)
OUTLET_ARGS=("${COMMON_ARGS[@]}" -f "$WORK/outlet.sql")
LIST_ARGS=("${COMMON_ARGS[@]}")
GET_ARGS=("${COMMON_ARGS[@]}")
k=0
while read -r products categories; do
    k=$((k + 1))
    sed "s/@K@/$k/g" "$WORK/list.template" >"$WORK/list.$k.sql"
    LIST_ARGS+=(-D "products_$k=$products" -D "categories_$k=$categories"
        -f "$WORK/list.$k.sql")
done <"$WORK/pages.txt"
k=0
while ((k < SCRIPT_PICKS)) && read -r id products; do
    k=$((k + 1))
    sed "s/@K@/$k/g" "$WORK/get.template" >"$WORK/get.$k.sql"
    GET_ARGS+=(-D "id_$k=$id" -D "products_$k=$products" -f "$WORK/get.$k.sql")
done <"$WORK/products.txt"

# --- Measuring -----------------------------------------------------------------

# name, req/s, p50, p99, reference, ratio, client CPU, client µs/req, server µs/req
# (tab-separated)
ROWS=()
NOTES=()   # lines printed under the table
RUN_RPS="" # of the last run_wrk or run_pgbench
RUN_COUNT=""
seconds=$(bench_seconds "$DURATION")
WARM_UP=2 # seconds pgbench runs before it is measured, as wrk's warm-up run

# run_wrk NAME THREADS URL PIDS [wrk args...]: adds a row without a
# reference; PIDS (one word, spaces between) are the processes that serve URL.
run_wrk() {
    local name=$1 threads=$2 url=$3 out="$WORK/wrk.out" pids p50 p99 busy
    read -ra pids <<<"$4"
    shift 4
    echo "reads: $name (wrk -t$threads)" >&2
    bench_cpu_start "${pids[@]}"
    /usr/bin/time -f '%U %S %e' -o "$WORK/wrk.time" \
        wrk "-t$threads" "-c$CONNECTIONS" "-d$DURATION" --latency "$@" "$url" >"$out"
    RUN_COUNT=$(bench_wrk_requests "$out")
    bench_cpu_stop "$RUN_COUNT"
    RUN_RPS=$(awk '/^Requests\/sec:/ { printf "%.0f", $2 }' "$out")
    p50=$(bench_wrk_ms "$(awk '$1 == "50%" { print $2 }' "$out")")
    p99=$(bench_wrk_ms "$(awk '$1 == "99%" { print $2 }' "$out")")
    busy=$(bench_client_cpu "$WORK/wrk.time")
    ROWS+=("$name"$'\t'"$RUN_RPS"$'\t'"$p50"$'\t'"$p99"$'\t-\t-\t'"$(bench_cpu_cell "$busy" \
        "$threads")"$'\t'"$(bench_client_us "$WORK/wrk.time" "$RUN_COUNT")"$'\t'"$BENCH_CPU_US")
    if grep -qE 'Socket errors|Non-2xx' "$out"; then
        NOTES+=("$name: $(grep -E 'Socket errors|Non-2xx' "$out" | tr -s ' ' | paste -sd ';')")
    fi
}

# run_pgbench NAME SCRIPT_ARGS...: adds a row without a reference.
run_pgbench() {
    local name=$1 tps p50 p99 cpu us
    shift
    echo "reads: $name (pgbench)" >&2
    bench_run_pgbench "$@"
    RUN_COUNT=$PGBENCH_TRANSACTIONS
    IFS=$'\t' read -r tps p50 p99 cpu us <<<"$PGBENCH_CELLS"
    RUN_RPS=${tps%.*}
    ROWS+=("$name"$'\t'"$RUN_RPS"$'\t'"$p50"$'\t'"$p99"$'\t-\t-\t'"$cpu"$'\t'"$us"$'\t-')
}

# with_reference ROW_INDEX REFERENCE_RPS LABEL: fill in a row's reference and ratio.
with_reference() {
    local i=$1 ref=$2 label=$3 name rps p50 p99 cpu
    # cpu: the row's CPU cells, all of its fields after the ratio.
    IFS=$'\t' read -r name rps p50 p99 _ _ cpu <<<"${ROWS[$i]}"
    ROWS[i]="$name"$'\t'"$rps"$'\t'"$p50"$'\t'"$p99"$'\t'"$ref $label"$'\t'"$(
        awk -v a="$rps" -v b="$ref" 'BEGIN { printf "%.2f", a / b }')"$'\t'"$cpu"
}

# statements ROLE CALLS: the statements ROLE ran since the last reset at least
# once in two of CALLS requests, as "queryid<TAB>text", by queryid (the
# statement's normalized form: whitespace and constants do not count).
statements() {
    bench_sql -At -F $'\t' -v role="$1" -v calls="$2" <<'SQL' | LC_ALL=C sort
SELECT s.queryid, regexp_replace(s.query, '\s+', ' ', 'g')
FROM pg_stat_statements s JOIN pg_roles r ON r.oid = s.userid
WHERE r.rolname = :'role' AND s.calls * 2 >= :calls
  AND s.dbid = (SELECT oid FROM pg_database WHERE datname = current_database());
SQL
}

# warn_drift NAME SERVER_STATEMENTS SCRIPT_STATEMENTS: a WARNING for each
# statement only one side ran.
warn_drift() {
    local name=$1 line
    while IFS=$'\t' read -r _ line; do
        echo "WARNING: $name: the server runs a statement the pgbench script does not: $line"
    done < <(LC_ALL=C join -t $'\t' -v 1 "$2" "$3")
    while IFS=$'\t' read -r _ line; do
        echo "WARNING: $name: the pgbench script runs a statement the server does not: $line"
    done < <(LC_ALL=C join -t $'\t' -v 2 "$2" "$3")
}

# measure_endpoint NAME PATH [LUA] -- PGBENCH_ARGS...: wrk on each server, then
# pgbench on the same statements; the server rows get pgbench as reference.
measure_endpoint() {
    local name=$1 path=$2 lua=() rows=() servers=("$BENCH_URL") pids=("$BENCH_SERVER_PID")
    local labels=("") i
    shift 2
    if [[ $1 != -- ]]; then
        lua=(-s "$1")
        shift
    fi
    shift
    if [[ -n "$BEFORE_PID" ]]; then
        servers+=("$BEFORE_URL")
        pids+=("$BEFORE_PID")
        labels+=(" (before)")
    fi
    CASE=$name
    for i in "${!servers[@]}"; do
        # pgbench opens its connections before its clock starts; the servers
        # open and prepare theirs in a warm-up run, so both measure steady state.
        wrk -t2 "-c$CONNECTIONS" -d2s -H "Authorization: Bearer $BENCH_TOKEN" "${lua[@]}" \
            "${servers[$i]}$path" >/dev/null
        bench_reset_statements
        run_wrk "$name${labels[$i]}" 2 "${servers[$i]}$path" "${pids[$i]}" \
            -H "Authorization: Bearer $BENCH_TOKEN" "${lua[@]}"
        rows+=($((${#ROWS[@]} - 1)))
        statements "$BENCH_PG_USER" "$RUN_COUNT" >"$WORK/statements.$i"
    done
    run_pgbench "pgbench, the same SQL" "$@"
    statements "$REF_ROLE" "$RUN_COUNT" >"$WORK/statements.pgbench"
    for i in "${!servers[@]}"; do
        with_reference "${rows[$i]}" "$RUN_RPS" pgbench
        warn_drift "$name${labels[$i]}" "$WORK/statements.$i" "$WORK/statements.pgbench"
    done
}

# first_answer PORT PID: poll GET /health as fast as bash can (no process
# per try) until it answers 200; fails when PID is gone or after 30 s.
first_answer() {
    local port=$1 pid=$2 status deadline=$((${EPOCHREALTIME/[.,]/} + 30000000))
    while ((${EPOCHREALTIME/[.,]/} < deadline)); do
        if { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null; then
            printf 'GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
            status=""
            read -r -t 5 status <&3 || true
            exec 3<&-
            if [[ $status == "HTTP/1.1 200"* ]]; then return 0; fi
        fi
        kill -0 "$pid" 2>/dev/null || return 1
    done
    return 1
}

# start_up_ms BIN: ms from starting BIN to its first answer on /health, the
# best of 5 starts against the stack's database.
start_up_ms() {
    local bin=$1 dir="$WORK/start-up" best="" ms port
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        bench_launch_server "$bin" "$dir" "$port"
        if ! first_answer "$port" "$BENCH_LAUNCHED_PID"; then
            stop_pid "$BENCH_LAUNCHED_PID"
            tail -n 20 "$dir/server.log" >&2
            return 1
        fi
        ms=$(awk -v a="$BENCH_LAUNCHED_AT" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
        stop_pid "$BENCH_LAUNCHED_PID"
        if [[ -z "$best" ]] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$ms
        fi
    done
    echo "$best"
}

# memory PID: "peak VmHWM, now VmRSS" of a running process.
memory() {
    awk '/^VmHWM:/ { peak = $2 } /^VmRSS:/ { now = $2 }
         END { printf "peak %.1f MiB, now %.1f MiB", peak / 1024, now / 1024 }' "/proc/$1/status"
}

# nginx answering the server's /health body, on a free port in the work dir.
start_nginx() {
    local dir="$WORK/nginx" body
    mkdir -p "$dir"
    body=$(curl -sf "$BENCH_URL/health")
    NGINX_PORT=$(free_port)
    cat >"$dir/nginx.conf" <<EOF
daemon off;
worker_processes auto;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $dir/body;
  proxy_temp_path $dir/proxy;
  fastcgi_temp_path $dir/fastcgi;
  uwsgi_temp_path $dir/uwsgi;
  scgi_temp_path $dir/scgi;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    location = /health {
      default_type application/json;
      return 200 '$body';
    }
  }
}
EOF
    "$NGINX_BIN" -p "$dir" -e "$dir/error.log" -c "$dir/nginx.conf" </dev/null \
        >"$dir/nginx.out" 2>&1 &
    NGINX_PID=$!
    wait_http nginx "$NGINX_PID" "http://127.0.0.1:$NGINX_PORT/health" "$dir/error.log"
}

bench_start_before_server "$WORK/before"
if [[ -n "$NGINX_BIN" ]]; then
    start_nginx
else
    echo "reads: nginx is not installed (apt-get install nginx-light): /health runs alone" >&2
    NOTES+=("nginx is not installed (apt-get install nginx-light): no nginx row")
fi

# /health at wrk -t4, where two threads were wrk's limit, next to nginx.
HEALTH_THREADS=4
# Other work on the machine skews every row: say how busy it was.
load_before=$(cut -d ' ' -f 1 /proc/loadavg)
health_rows=()
run_wrk "GET /health" "$HEALTH_THREADS" "$BENCH_URL/health" "$BENCH_SERVER_PID"
health_rows+=($((${#ROWS[@]} - 1)))
if [[ -n "$BEFORE_PID" ]]; then
    run_wrk "GET /health (before)" "$HEALTH_THREADS" "$BEFORE_URL/health" "$BEFORE_PID"
    health_rows+=($((${#ROWS[@]} - 1)))
fi
if [[ -n "$NGINX_PID" ]]; then
    # nginx's workers serve; its master only starts them.
    run_wrk "nginx, the same body" "$HEALTH_THREADS" "http://127.0.0.1:$NGINX_PORT/health" \
        "$NGINX_PID $(pgrep -P "$NGINX_PID" | paste -sd ' ')"
    for i in "${health_rows[@]}"; do with_reference "$i" "$RUN_RPS" nginx; done
fi
if printf '%s\n' "${ROWS[@]}" | grep -q 'client-bound'; then
    NOTES+=("$HEALTH_THREADS wrk threads were the limit on /health: a row marked client-bound" \
        "is wrk's limit, not the server's")
fi

measure_endpoint "GET /api/v1/outlets/detail/:id" "/api/v1/outlets/detail/$BENCH_OUTLET_ID" \
    -- "${OUTLET_ARGS[@]}"
measure_endpoint "GET /api/v1/products?page=<random>&limit=10" "" "$WORK/list.lua" \
    -- "${LIST_ARGS[@]}"
measure_endpoint "GET /api/v1/products/:id (random of $PICKS)" "" "$WORK/get.lua" \
    -- "${GET_ARGS[@]}"

NOTES+=("server RSS after the load: $(memory "$BENCH_SERVER_PID")")
if [[ -n "$BEFORE_PID" ]]; then
    NOTES+=("before server RSS after the load: $(memory "$BEFORE_PID")")
fi
echo "reads: start-up times" >&2
start_up=$(start_up_ms "$BENCH_SERVER_BIN")
NOTES+=("server start-up to the first /health answer: $start_up ms (best of 5)")
if [[ -n "$BEFORE_PID" ]]; then
    start_up=$(start_up_ms "$BEFORE_BIN")
    NOTES+=("before server start-up to the first /health answer: $start_up ms (best of 5)")
fi

variants=$(bench_sql -At -c 'SELECT count(*) FROM product_variants')
echo "machine: $(nproc) cores, load average $load_before as the runs began"
echo "data: $PRODUCTS products, 10 categories, $variants variants;" \
    "$CONNECTIONS connections, $DURATION per run (pgbench's after ${WARM_UP} s of warm-up);" \
    "wrk draws from $PICKS products and $pages pages, pgbench from $SCRIPT_PICKS products and" \
    "$pages page offsets; wrk -t$HEALTH_THREADS on /health, -t2 on the endpoints, pgbench" \
    "-M prepared -j$(bench_pgbench_threads "$CONNECTIONS"); a client's CPU is its busy cores of" \
    "its threads, µs/req the CPU time per request (pgbench: per transaction)"
{
    printf 'name\treq/s\tp50\tp99\treference\tratio\tclient CPU\tclient µs/req\tserver µs/req\n'
    printf '%s\n' "${ROWS[@]}"
} | column -t -s $'\t'
printf '%s\n' "${NOTES[@]}"
