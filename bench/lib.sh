# shellcheck shell=bash
# Shared by the benchmarks: start a throwaway stack (PostgreSQL, s3rver and
# pos-server with a config of its own), stop it, and helpers around wrk.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   bench_prepare                    # install-deps + build
#   trap bench_stop_stack EXIT
#   bench_start_stack                # sets BENCH_URL, BENCH_PG_*, BENCH_S3_*
#   wrk ... "$BENCH_URL/health"
#
# Settings (environment): BENCH_LOG_LEVEL (error), BENCH_LOG_FORMAT (json),
# BENCH_SIGN_IN_LIMIT (0: the failed sign-in brake off, so floods measure hashing),
# BENCH_SERVER_THREADS (0: one per core), BENCH_UPLOAD_MEMORY_MIB (0: the
# server's default), BENCH_PG_MAX_OPEN (64), BENCH_PG_MAX_IDLE (16), BENCH_PG_EXTRA_OPTS (more
# postgres -c options), SERVER_BIN (a pos-server to run instead of building
# one), PGBENCH_THREADS (pgbench's threads, see bench_pgbench_threads).
#
# A bench that compares with pgbench keeps the lines it prints under its
# table in NOTES; bench_run_pgbench adds its WARNINGs there.

BENCH_ROOT=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd -P)
# shellcheck source=../scripts/lib/services.sh
source "$BENCH_ROOT/scripts/lib/services.sh"

BENCH_PG_DIR=""
BENCH_S3_DIR=""
BENCH_WORK_DIR=""
BENCH_SERVER_PID=""
_BENCH_CPU_PIDS=() # of a pending bench_cpu_start
BENCH_SERVER_BIN=${SERVER_BIN:-${POS_BUILD_DIR:-$BENCH_ROOT/build}/pos-server}

BENCH_PG_USER=pos_bench
BENCH_PG_PASSWORD=pos-bench-password
BENCH_PG_DB=pos_bench
BENCH_S3_BUCKET=pos-bench

# bench_prepare [build args...]: e.g. `bench_prepare --target pos-server`;
# builds nothing when SERVER_BIN names the binary.
# shellcheck disable=SC2120 # some benches build every target
bench_prepare() {
    "$BENCH_ROOT/scripts/install-deps"
    if [[ -z ${SERVER_BIN:-} ]]; then "$BENCH_ROOT/scripts/build" "$@"; fi
}

# A YAML single-quoted scalar: quotes inside are doubled.
_bench_yaml_quote() {
    local v=$1
    printf "'%s'" "${v//\'/\'\'}"
}

# bench_write_config FILE: the server's infra/local.yaml for the stack. Every
# config written by one shell has the same token secret, so servers started
# with them accept each other's tokens.
bench_write_config() {
    local file=$1 q=_bench_yaml_quote
    : "${BENCH_JWT_SECRET:=bench-jwt-secret-$RANDOM$RANDOM$RANDOM}"
    mkdir -p -- "$(dirname -- "$file")"
    cat >"$file" <<EOF
server:
  port: $($q "$BENCH_PORT")
  threads: ${BENCH_SERVER_THREADS:-0}
  upload-memory-in-mib: ${BENCH_UPLOAD_MEMORY_MIB:-0}
postgresql:
  host: $($q 127.0.0.1)
  port: $($q "$BENCH_PG_PORT")
  db: $($q "$BENCH_PG_DB")
  username: $($q "$BENCH_PG_USER")
  password: $($q "$BENCH_PG_PASSWORD")
  ssl-mode: $($q disable)
  max-idle-connections-in-second: ${BENCH_PG_MAX_IDLE:-16}
  max-open-connections-in-second: ${BENCH_PG_MAX_OPEN:-64}
  connection-max-life-time-in-second: 300
jwt:
  token:
    secret: $($q "$BENCH_JWT_SECRET")
    expires-ttl: 60
auth:
  failed-sign-ins-per-email-per-minute: ${BENCH_SIGN_IN_LIMIT:-0}
log:
  log_format: $($q "${BENCH_LOG_FORMAT:-json}")
  log_level: $($q "${BENCH_LOG_LEVEL:-error}")
s3:
  access_key_id: $($q S3RVER)
  access_key_secret: $($q S3RVER)
  endpoint: $($q "$BENCH_S3_ENDPOINT")
  bucket_name: $($q "$BENCH_S3_BUCKET")
  host_url: $($q "$BENCH_S3_ENDPOINT/")
EOF
}

# Start PostgreSQL, migrate, start s3rver, write the config into a temp
# folder and start pos-server there; return once GET /health answers.
bench_start_stack() {
    if [[ ! -x "$BENCH_SERVER_BIN" ]]; then
        echo "bench: no server binary at $BENCH_SERVER_BIN" >&2
        return 1
    fi
    BENCH_PG_DIR=$(mktemp -d /tmp/pos-bench.XXXXXX)
    BENCH_S3_DIR=$(mktemp -d /tmp/pos-bench.XXXXXX)
    BENCH_WORK_DIR=$(mktemp -d /tmp/pos-bench.XXXXXX)

    BENCH_PG_PORT=$(free_port)
    PG_EXTRA_OPTS="-c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 ${BENCH_PG_EXTRA_OPTS:-}" \
        pg_start "$BENCH_PG_DIR" "$BENCH_PG_PORT"
    pg_ensure_role_db "$BENCH_PG_DIR" "$BENCH_PG_PORT" \
        "$BENCH_PG_USER" "$BENCH_PG_PASSWORD" "$BENCH_PG_DB"
    "$BENCH_ROOT/scripts/migrate" "host=127.0.0.1 port=$BENCH_PG_PORT user=$BENCH_PG_USER password=$BENCH_PG_PASSWORD dbname=$BENCH_PG_DB" >/dev/null

    BENCH_S3_PORT=$(free_port)
    BENCH_S3_ENDPOINT="http://127.0.0.1:$BENCH_S3_PORT"
    s3_start "$BENCH_S3_DIR" "$BENCH_S3_PORT" "$BENCH_S3_BUCKET"

    BENCH_PORT=$(free_port)
    BENCH_URL="http://127.0.0.1:$BENCH_PORT"
    bench_launch_server "$BENCH_SERVER_BIN" "$BENCH_WORK_DIR" "$BENCH_PORT"
    BENCH_SERVER_PID=$BENCH_LAUNCHED_PID

    if ! wait_http "pos-server" "$BENCH_SERVER_PID" "$BENCH_URL/health" \
        "$BENCH_WORK_DIR/server.log"; then
        BENCH_SERVER_PID=""
        return 1
    fi
}

# bench_launch_server BIN DIR PORT: write DIR/infra/local.yaml for PORT and
# start BIN in DIR, its output in DIR/server.log. Sets BENCH_LAUNCHED_PID and
# BENCH_LAUNCHED_AT ($EPOCHREALTIME just before the start); does not wait.
# shellcheck disable=SC2034 # BENCH_LAUNCHED_AT is for the sourcing bench
bench_launch_server() {
    local bin=$1 dir=$2 port=$3
    BENCH_PORT=$port bench_write_config "$dir/infra/local.yaml"
    BENCH_LAUNCHED_AT=$EPOCHREALTIME
    (cd "$dir" && ENV_MODE=local exec "$bin") </dev/null >"$dir/server.log" 2>&1 &
    BENCH_LAUNCHED_PID=$!
}

# bench_sql [psql args...]: psql as superuser on the stack's database.
bench_sql() {
    pg_psql "$BENCH_PG_DIR" "$BENCH_PG_PORT" -d "$BENCH_PG_DB" "$@"
}

# bench_sign_up: sign an organization up through the API and log its admin
# in. Sets BENCH_ORG_ID, BENCH_OUTLET_ID, BENCH_ADMIN_ID, BENCH_ADMIN_EMAIL,
# BENCH_ADMIN_PASSWORD and BENCH_TOKEN.
# shellcheck disable=SC2034 # the BENCH_ ids are for the sourcing bench
bench_sign_up() {
    local signup
    BENCH_ADMIN_EMAIL="bench-$RANDOM$RANDOM@example.com"
    BENCH_ADMIN_PASSWORD="bench-password"
    signup=$(curl -sf -X POST "$BENCH_URL/api/v1/organizations" -d @- <<EOF
{"organization_name": "Bench", "plan_type": "basic", "admin_name": "Bench Admin",
 "admin_email": "$BENCH_ADMIN_EMAIL", "admin_password": "$BENCH_ADMIN_PASSWORD",
 "outlet_name": "Bench Outlet", "outlet_currency": "USD"}
EOF
    )
    BENCH_ORG_ID=$(jq -er '.data.organization.id' <<<"$signup")
    BENCH_OUTLET_ID=$(jq -er '.data.default_outlet.id' <<<"$signup")
    BENCH_ADMIN_ID=$(jq -er '.data.admin_user.id' <<<"$signup")
    BENCH_TOKEN=$(curl -sf -X POST "$BENCH_URL/api/v1/auth/login" \
        -d "{\"email\": \"$BENCH_ADMIN_EMAIL\", \"password\": \"$BENCH_ADMIN_PASSWORD\"}" |
        jq -er '.data.token')
}

# bench_seed_catalogue PRODUCTS: ten categories of BENCH_ORG_ID, PRODUCTS
# products spread over them, two variants on seven products of ten; then
# VACUUM ANALYZE and the pg_stat_statements extension.
bench_seed_catalogue() {
    bench_sql -v org="$BENCH_ORG_ID" -v products="$1" <<'SQL'
INSERT INTO categories (organization_id, name, description, metadata)
SELECT :'org', 'Category ' || c, 'Bench category ' || c, '{"sort_order": 0}'
FROM generate_series(1, 10) AS c;
INSERT INTO products (organization_id, category_id, sku, name, description, price, cost,
                      metadata, created_at, updated_at)
SELECT :'org', (SELECT id FROM categories WHERE organization_id = :'org'
                AND name = 'Category ' || (1 + p % 10)),
       'SKU-' || p, 'Product ' || p, 'Bench product ' || p, 1 + (p % 5000) / 100.0,
       (p % 5000) / 200.0, '{"station": "grill"}', now(), now()
FROM generate_series(1, :products) AS p;
INSERT INTO product_variants (product_id, name, price_modifier, cost)
SELECT p.id, v.name, v.modifier, 0
FROM products p CROSS JOIN (VALUES ('Small', -0.50), ('Large', 1.50)) AS v (name, modifier)
WHERE p.organization_id = :'org' AND right(p.sku, 1) NOT IN ('0', '3', '6');
VACUUM ANALYZE;
CREATE EXTENSION IF NOT EXISTS pg_stat_statements;
SQL
}

# Stop whatever bench_start_stack started and remove its folders.
bench_stop_stack() {
    if [[ -n "$BENCH_SERVER_PID" ]]; then
        stop_pid "$BENCH_SERVER_PID"
        BENCH_SERVER_PID=""
    fi
    if [[ -n "$BENCH_S3_DIR" ]]; then
        s3_stop "$BENCH_S3_DIR" || true
        rm -rf -- "$BENCH_S3_DIR"
        BENCH_S3_DIR=""
    fi
    if [[ -n "$BENCH_PG_DIR" ]]; then
        pg_stop "$BENCH_PG_DIR" || true
        rm -rf -- "$BENCH_PG_DIR"
        BENCH_PG_DIR=""
    fi
    if [[ -n "$BENCH_WORK_DIR" ]]; then
        rm -rf -- "$BENCH_WORK_DIR"
        BENCH_WORK_DIR=""
    fi
}

# bench_start_before_server DIR: when BEFORE_BIN names a binary, starts it in
# DIR on a free port against the same database and waits for it; sets
# BEFORE_URL and BEFORE_PID (left as they are without BEFORE_BIN).
bench_start_before_server() {
    [[ -n "${BEFORE_BIN:-}" ]] || return 0
    local dir=$1 port
    port=$(free_port)
    BEFORE_URL="http://127.0.0.1:$port"
    mkdir -p "$dir"
    bench_launch_server "$BEFORE_BIN" "$dir" "$port"
    BEFORE_PID=$BENCH_LAUNCHED_PID
    wait_http "before pos-server" "$BEFORE_PID" "$BEFORE_URL/health" "$dir/server.log"
}

# bench_page_summary FILE: one line over the pages whose "status bytes
# seconds" FILE lists, a page a line (curl -w "%{http_code} %{size_download}
# %{time_total}\n").
bench_page_summary() {
    awk '{ n++; bytes += $2; time += $3; if ($3 > worst) worst = $3; statuses[$1]++ }
        END {
            printf "pages: %d, status", n; for (s in statuses) printf " %s x%d", s, statuses[s]
            printf ", %.1f MB each, %.2f s mean, %.2f s worst\n", bytes / n / 1e6, time / n, worst
        }' "$1"
}

# bench_memory LABEL: the server's VmRSS and VmHWM in MiB, on one line.
bench_memory() {
    awk -v label="$1" '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 }
        END { printf "%-22s VmRSS %6.0f MiB   VmHWM %6.0f MiB\n", label, rss / 1024, hwm / 1024 }' \
        "/proc/$BENCH_SERVER_PID/status"
}

# bench_wrk_summary NAME < wrk-output: requests/s, latency percentiles and
# any error lines of a `wrk --latency` run; after a bench_cpu_start before
# the run, also the server's CPU per request.
bench_wrk_summary() {
    local name=$1 out
    out=$(cat)
    local rps
    rps=$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")
    echo "$name: ${rps:-?} requests/s"
    awk '/^ *(50|75|90|99)% / { printf "  p%s %s\n", substr($1, 1, length($1) - 1), $2 }' <<<"$out"
    if ((${#_BENCH_CPU_PIDS[@]} > 0)); then
        bench_cpu_stop "$(bench_wrk_requests /dev/stdin <<<"$out")"
        echo "  server CPU: $BENCH_CPU_US µs per request ($BENCH_CPU_CORES cores busy)"
    fi
    grep -E 'Socket errors|Non-2xx' <<<"$out" || true
}

# wrk's latency ("523.00us", "1.02ms", "1.20s") in ms.
bench_wrk_ms() {
    awk -v v="$1" 'BEGIN {
        unit["us"] = 0.001; unit["ms"] = 1; unit["s"] = 1000; unit["m"] = 60000
        u = v; sub(/^[0-9.]+/, "", u)
        printf "%.2fms", v * unit[u] }'
}

# Forgets the statement counts pg_stat_statements has gathered so far.
bench_reset_statements() {
    bench_sql -c 'SELECT pg_stat_statements_reset()' >/dev/null
}

# bench_start_measured_stack CONNECTIONS: the stack of a bench compared with
# pgbench at CONNECTIONS clients, then the sign-up. Every pooled connection
# stays open, as pgbench's do (with fewer idle ones kept, a pool under that
# many clients keeps closing and reopening connections); every access-log and
# handler line is written, as in production; pg_stat_statements counts what
# each side ran.
bench_start_measured_stack() {
    export BENCH_PG_MAX_IDLE=${BENCH_PG_MAX_IDLE:-$1}
    export BENCH_LOG_LEVEL=${BENCH_LOG_LEVEL:-info}
    BENCH_PG_EXTRA_OPTS="-c shared_preload_libraries=pg_stat_statements" bench_start_stack
    bench_sign_up
}

# bench_seconds DURATION: a wrk duration ("10s", "2m", "1h", "30") in seconds,
# as pgbench's -T takes it.
bench_seconds() {
    case "$1" in
        *s) echo "${1%s}" ;;
        *m) echo $((${1%m} * 60)) ;;
        *h) echo $((${1%h} * 3600)) ;;
        *) echo "$1" ;;
    esac
}

# bench_wrk_cells FILE: "req/s<TAB>p50<TAB>p99" of a `wrk --latency` output.
bench_wrk_cells() {
    printf '%s\t%s\t%s\n' "$(awk '/^Requests\/sec:/ { printf "%.1f", $2 }' "$1")" \
        "$(bench_wrk_ms "$(awk '$1 == "50%" { print $2 }' "$1")")" \
        "$(bench_wrk_ms "$(awk '$1 == "99%" { print $2 }' "$1")")"
}

# bench_pgbench_cells LOG_PREFIX WARM_UP SECONDS: "tps<TAB>p50<TAB>p99" of the
# transactions in the logs of `pgbench -l --log-prefix=LOG_PREFIX` that ended
# in the SECONDS after its first WARM_UP seconds (pgbench prepares its
# statements on each connection during its first transactions).
bench_pgbench_cells() {
    # Columns 1, 3, 5 and 6 of a log line: the client, the latency (us), the
    # end (s, us). pgbench logs many fast transactions with a latency of 0 (it
    # reuses one clock reading for their start and end); a client runs its
    # transactions back to back, so the time from its previous end is the
    # latency, pgbench's own figure only for its first.
    cat "$1".* | awk -v warm="$2" -v seconds="$3" '
        { end[NR] = $5 + $6 / 1e6
          latency[NR] = ($1 in last) ? (end[NR] - last[$1]) * 1e6 : $3
          last[$1] = end[NR]
          if (NR == 1 || end[NR] - latency[NR] / 1e6 < start) start = end[NR] - latency[NR] / 1e6 }
        END {
            from = start + warm; to = from + seconds
            for (i = 1; i <= NR; i++) if (end[i] >= from && end[i] < to) print latency[i]
        }' | sort -n | awk -v seconds="$3" '
        { l[NR] = $1 }
        END { printf "%.1f\t%.2fms\t%.2fms\n", NR / seconds, l[int(NR * 0.50) + 1] / 1000,
              l[int(NR * 0.99) + 1] / 1000 }'
}

# bench_statement_shapes ROLE REQUESTS: what ROLE ran since the last reset,
# one "KIND TABLE<TAB>times per request<TAB>ms of execution per request
# (lock waits included)" line per shape (the command and the table it writes
# or first reads, e.g. "SELECT products"), by shape; only
# statements run in at least half of REQUESTS requests. Shapes let a script
# that must differ from the server in its text (pgbench makes no UUIDs and
# binds no NULLs) still be compared with it. Leaves out BEGIN, COMMIT and SAVEPOINT
# (pg_stat_statements counts a prepared one once per connection) and the
# benches' own bench_* tables.
bench_statement_shapes() {
    bench_sql -At -F $'\t' -v role="$1" -v requests="$2" <<'SQL'
WITH run AS (
  SELECT s.calls, s.total_exec_time, CASE
    WHEN s.query ~* '\mINSERT\s+INTO\s' THEN
      'INSERT ' || (regexp_match(s.query, '\mINSERT\s+INTO\s+(\w+)', 'i'))[1]
    WHEN s.query ~* '^\s*(UPDATE|DELETE\s+FROM)\s' THEN
      upper((regexp_match(s.query, '^\s*(UPDATE|DELETE)', 'i'))[1]) || ' '
      || (regexp_match(s.query, '^\s*(?:UPDATE|DELETE\s+FROM)\s+(\w+)', 'i'))[1]
    ELSE 'SELECT ' || COALESCE((regexp_match(s.query, '\mFROM\s+(\w+)', 'i'))[1], '-')
  END AS shape
  FROM pg_stat_statements s JOIN pg_roles r ON r.oid = s.userid
  WHERE r.rolname = :'role' AND s.calls * 2 >= :requests
    AND s.query !~* '^\s*(BEGIN|COMMIT|SAVEPOINT \w+)\s*;?\s*$' AND s.query !~ '\mbench_\w'
    AND s.dbid = (SELECT oid FROM pg_database WHERE datname = current_database()))
SELECT shape, round(sum(calls)::numeric / :requests),
       round((sum(total_exec_time) / :requests)::numeric, 2)
FROM run GROUP BY shape ORDER BY shape;
SQL
}

# bench_statement_drift NAME SERVER_SHAPES REFERENCE_SHAPES: a WARNING for
# each shape the two files of bench_statement_shapes run a different number
# of times per request.
bench_statement_drift() {
    LC_ALL=C join -t $'\t' -a 1 -a 2 -e 0 -o 0,1.2,2.2 <(LC_ALL=C sort "$2") \
        <(LC_ALL=C sort "$3") | awk -F '\t' -v name="$1" '$2 != $3 {
        printf "WARNING: %s: %s runs %s times per request on the server, %s in the pgbench script\n",
               name, $1, $2, $3 }'
}

# The token check's user reload, as the server runs it, for pgbench scripts
# (:user_id, :org_id).
BENCH_USER_RELOAD='SELECT id, organization_id, outlet_id, email, role, is_active FROM users
WHERE id = :user_id AND organization_id = :org_id;'

# bench_order_create_sql: the pgbench script of one order creation of three
# items, as the server runs it. pgbench draws numbers, not strings: it reads the drawn
# outlet and products, with their prices and costs, from bench_picks, the one
# statement (and round trip) the server does not have; the products read the
# server prices from then runs as it does, its rows unused. It can make no UUID, bind no NULL and format no
# text, so the ids come from gen_random_uuid() and the column defaults, the
# unset columns are NULL literals and the number is formatted in the insert;
# the amounts are computed in floating point and rounded by the columns.
# Every outlet's counter of the month exists (the seeding drew from each), so
# the draw's new-counter id is never used.
# It reads bench_picks (k, outlet_id, product_1, product_2, product_3) and
# takes the -D values of bench_order_create_args, plus outlets (1: every
# order at outlet_id).
bench_order_create_sql() {
    cat <<EOF
\set k random(1, :picks)
\set q1 random(1, 3)
\set q2 random(1, 3)
\set q3 random(1, 3)
\if :outlets > 1
SELECT b.outlet_id, b.product_1, b.product_2, b.product_3,
       p1.price AS p1_price, p1.cost AS p1_cost, p2.price AS p2_price, p2.cost AS p2_cost,
       p3.price AS p3_price, p3.cost AS p3_cost
FROM bench_picks b JOIN products p1 ON p1.id = b.product_1
JOIN products p2 ON p2.id = b.product_2 JOIN products p3 ON p3.id = b.product_3
WHERE b.k = :k \gset
\else
SELECT b.product_1, b.product_2, b.product_3,
       p1.price AS p1_price, p1.cost AS p1_cost, p2.price AS p2_price, p2.cost AS p2_cost,
       p3.price AS p3_price, p3.cost AS p3_cost
FROM bench_picks b JOIN products p1 ON p1.id = b.product_1
JOIN products p2 ON p2.id = b.product_2 JOIN products p3 ON p3.id = b.product_3
WHERE b.k = :k \gset
\endif
$BENCH_USER_RELOAD
WITH outlet AS (SELECT id, organization_id, tax_rate FROM outlets
  WHERE id = :outlet_id AND organization_id = :org_id),
drawn AS (INSERT INTO order_sequences (id, organization_id, outlet_id, year, month,
  sequence_number, created_at, updated_at)
  SELECT :new_sequence_id, organization_id, id, :year, :month, 1, :now, :now FROM outlet
  ON CONFLICT (organization_id, outlet_id, year, month) DO UPDATE
  SET sequence_number = order_sequences.sequence_number + 1, updated_at = EXCLUDED.updated_at
  RETURNING sequence_number)
SELECT drawn.sequence_number, outlet.tax_rate AS outlet_tax_rate FROM drawn, outlet \gset
SELECT false AS is_variant, id, id AS product_id, name, price, cost FROM products
WHERE organization_id = :org_id AND id = ANY(ARRAY[:product_1, :product_2, :product_3]::uuid[])
UNION ALL
SELECT true, v.id, v.product_id, v.name, v.price_modifier, v.cost
FROM product_variants v JOIN products p ON p.id = v.product_id
WHERE p.organization_id = :org_id AND v.id = ANY(:no_variants::uuid[]);
\set t1 :q1 * :p1_price
\set t2 :q2 * :p2_price
\set t3 :q3 * :p3_price
\set c1 :q1 * :p1_cost
\set c2 :q2 * :p2_cost
\set c3 :q3 * :p3_cost
\set subtotal :t1 + :t2 + :t3
\set tax :subtotal * :outlet_tax_rate
\set total :subtotal + :tax
\set total_cost :c1 + :c2 + :c3
BEGIN;
INSERT INTO orders (id, organization_id, outlet_id, user_id, customer_id, order_number,
    table_number, order_type, status, subtotal, tax_amount, discount_amount, total_amount,
    total_cost, payment_status, refund_amount, is_void, is_refund, void_reason, voided_at,
    voided_by, refund_reason, refunded_at, refunded_by, metadata, created_at, updated_at)
VALUES (DEFAULT, :org_id, :outlet_id, :user_id, NULL,
    :number_prefix || lpad(:sequence_number, 6, '0'), NULL, :order_type, :status, :subtotal,
    :tax, :zero, :total, :total_cost, :status, :zero, :no, :no, NULL, NULL, NULL, NULL, NULL,
    NULL, DEFAULT, DEFAULT, DEFAULT)
RETURNING id, status, payment_status, metadata \gset order_
WITH batch AS (
SELECT * FROM unnest(ARRAY[gen_random_uuid(), gen_random_uuid(), gen_random_uuid()],
    ARRAY[:order_id, :order_id, :order_id]::uuid[],
    ARRAY[:product_1, :product_2, :product_3]::uuid[], ARRAY[NULL, NULL, NULL]::uuid[],
    ARRAY[:q1, :q2, :q3]::bigint[], ARRAY[:p1_price, :p2_price, :p3_price]::numeric[],
    ARRAY[:t1, :t2, :t3]::numeric[], ARRAY[:p1_cost, :p2_cost, :p3_cost]::numeric[],
    ARRAY[:c1, :c2, :c3]::numeric[], ARRAY[:zero, :zero, :zero]::numeric[],
    ARRAY[:zero, :zero, :zero]::bigint[], ARRAY[:no, :no, :no]::boolean[],
    ARRAY[:no, :no, :no]::boolean[], ARRAY[NULL, NULL, NULL]::text[],
    ARRAY[NULL, NULL, NULL]::timestamptz[], ARRAY[NULL, NULL, NULL]::uuid[],
    ARRAY[NULL, NULL, NULL]::jsonb[], ARRAY[NULL, NULL, NULL]::text[],
    ARRAY[NULL, NULL, NULL]::jsonb[], ARRAY[:status, :status, :status]::text[])
AS b(id, order_id, product_id, product_variant_id, quantity, unit_price, total_price,
     unit_cost, total_cost, refund_amount, refund_quantity, is_partially_refunded,
     is_fully_refunded, refund_reason, refunded_at, refunded_by, modifiers, notes, metadata,
     status)),
target AS (
SELECT b.* FROM batch b
JOIN orders o ON o.id = b.order_id AND o.organization_id = :org_id
JOIN products p ON p.id = b.product_id AND p.organization_id = :org_id FOR SHARE OF p)
INSERT INTO order_items (id, order_id, product_id, product_variant_id, quantity, unit_price,
    total_price, unit_cost, total_cost, refund_amount, refund_quantity, is_partially_refunded,
    is_fully_refunded, refund_reason, refunded_at, refunded_by, modifiers, notes, metadata,
    status, created_at, updated_at)
SELECT t.id, t.order_id, t.product_id, t.product_variant_id, t.quantity, t.unit_price,
    t.total_price, t.unit_cost, t.total_cost, t.refund_amount, t.refund_quantity,
    t.is_partially_refunded, t.is_fully_refunded, t.refund_reason, t.refunded_at,
    t.refunded_by, COALESCE(t.modifiers, '[]'::jsonb), t.notes,
    COALESCE(t.metadata, '{}'::jsonb), t.status, now(), now() FROM target t
RETURNING id, modifiers, metadata;
COMMIT;
EOF
}

# bench_shapes_line FILE: a bench_statement_shapes file on one line.
bench_shapes_line() {
    awk -F '\t' '{ printf "%s%s x%s", (NR > 1 ? ", " : ""), $1, $2 }' "$1"
}

# --- CPU --------------------------------------------------------------------
# A client's CPU reads "busy/threads" ("1.4/8": 1.4 cores busy of its 8
# threads): near its thread count the client set the pace, not the server or
# the database. A process's CPU per request is its user + system time over
# the requests (or transactions) of the run, in µs.

# bench_pgbench_threads CLIENTS: pgbench's threads at CLIENTS clients:
# PGBENCH_THREADS when set, else half the cores and at least 2, never more
# than CLIENTS. Two threads at 64 clients run out of CPU before the database does.
bench_pgbench_threads() {
    local threads=${PGBENCH_THREADS:-$(($(nproc) / 2))}
    if [[ -z ${PGBENCH_THREADS:-} ]] && ((threads < 2)); then threads=2; fi
    echo $((threads < $1 ? threads : $1))
}

# bench_client_cpu TIME_FILE: a client's busy cores over its run, from the
# "user system wall" line of /usr/bin/time -f '%U %S %e'.
bench_client_cpu() {
    awk '{ printf "%.2f", ($1 + $2) / $3 }' "$1"
}

# bench_client_us TIME_FILE COUNT: that client's CPU per request (or
# transaction) of the COUNT it made, in µs.
bench_client_us() {
    awk -v n="$2" '{ printf "%.1f", (n > 0 ? 1e6 * ($1 + $2) / n : 0) }' "$1"
}

# bench_client_bound BUSY THREADS: whether a client kept its threads busy.
bench_client_bound() {
    awk -v busy="$1" -v threads="$2" 'BEGIN { exit !(busy >= 0.9 * threads) }'
}

# bench_cpu_cell BUSY THREADS: "1.4/8", flagged when the client was the limit.
bench_cpu_cell() {
    printf '%.1f/%d' "$1" "$2"
    if bench_client_bound "$1" "$2"; then printf ' (client-bound)'; fi
}

# The user + system time PIDS have used so far, all their threads, in clock ticks.
_bench_ticks() {
    local pid stat fields ticks=0
    for pid in "$@"; do
        stat=$(<"/proc/$pid/stat")
        # After the command name: the state is field 3, utime 14, stime 15.
        read -ra fields <<<"${stat##*) }"
        ticks=$((ticks + fields[11] + fields[12]))
    done
    echo "$ticks"
}

# bench_cpu_start PID...: notes the CPU time of the server (or servers) PIDS
# so far; after the wrk run, bench_cpu_stop REQUESTS sets BENCH_CPU_US, their
# CPU per request since, in µs, and BENCH_CPU_CORES, their busy cores.
bench_cpu_start() {
    _BENCH_CPU_PIDS=("$@")
    _BENCH_CPU_TICKS=$(_bench_ticks "$@")
    _BENCH_CPU_AT=$EPOCHREALTIME
}
bench_cpu_stop() {
    local ticks
    ticks=$(($(_bench_ticks "${_BENCH_CPU_PIDS[@]}") - _BENCH_CPU_TICKS))
    read -r BENCH_CPU_US BENCH_CPU_CORES < <(awk -v ticks="$ticks" -v hz="$(getconf CLK_TCK)" \
        -v n="$1" -v from="$_BENCH_CPU_AT" -v to="$EPOCHREALTIME" 'BEGIN {
        s = ticks / hz; printf "%.0f %.1f\n", (n > 0 ? 1e6 * s / n : 0), s / (to - from) }')
    _BENCH_CPU_PIDS=()
}

# bench_wrk_requests FILE: the requests a wrk run completed.
bench_wrk_requests() {
    awk '/ requests in / { print $1 }' "$1"
}

# bench_run_pgbench ARGS...: pgbench -M prepared at CONNECTIONS clients on
# bench_pgbench_threads threads as REF_ROLE (password REF_PASSWORD) for
# WARM_UP + seconds, logging in WORK; sets PGBENCH_TRANSACTIONS (all of the
# run) and PGBENCH_CELLS (tps, p50, p99, its CPU as busy/threads and per
# transaction in µs), writes the script's statement shapes to
# $WORK/pgbench.shapes, and adds a WARNING for CASE to NOTES when pgbench
# kept its threads busy.
# shellcheck disable=SC2154 # seconds and WARM_UP are the bench's
bench_run_pgbench() {
    local log="$WORK/pgbench_log" threads busy
    threads=$(bench_pgbench_threads "$CONNECTIONS")
    rm -f "$log".*
    bench_reset_statements
    PGPASSWORD="$REF_PASSWORD" /usr/bin/time -f '%U %S %e' -o "$WORK/pgbench.time" \
        "$PG_BIN/pgbench" -h 127.0.0.1 -p "$BENCH_PG_PORT" \
        -U "$REF_ROLE" -n -M prepared -c "$CONNECTIONS" -j "$threads" \
        -T $((WARM_UP + seconds)) \
        -l --log-prefix="$log" "$@" "$BENCH_PG_DB" >"$WORK/pgbench.out" 2>&1 || {
        cat "$WORK/pgbench.out" >&2
        return 1
    }
    busy=$(bench_client_cpu "$WORK/pgbench.time")
    PGBENCH_TRANSACTIONS=$(awk '/^number of transactions actually processed:/ { print $NF }' \
        "$WORK/pgbench.out")
    bench_statement_shapes "$REF_ROLE" "$PGBENCH_TRANSACTIONS" >"$WORK/pgbench.shapes"
    PGBENCH_CELLS=$(bench_pgbench_cells "$log" "$WARM_UP" "$seconds")$'\t'$(
        bench_cpu_cell "$busy" "$threads")$'\t'$(
        bench_client_us "$WORK/pgbench.time" "$PGBENCH_TRANSACTIONS")
    if bench_client_bound "$busy" "$threads"; then
        NOTES+=("WARNING: $CASE: pgbench kept $busy of its $threads threads busy, so its" \
            "figures are its own limit, not the database's (PGBENCH_THREADS= gives it more)")
    fi
}

# bench_ratio_to_pgbench CELLS: the first of CELLS (the server's rate) over
# the first of PGBENCH_CELLS (pgbench's tps).
bench_ratio_to_pgbench() {
    awk -v a="${1%%$'\t'*}" -v b="${PGBENCH_CELLS%%$'\t'*}" 'BEGIN { printf "%.2f", a / b }'
}
