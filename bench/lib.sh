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
# BENCH_SERVER_THREADS (0: one per core), BENCH_PG_MAX_OPEN (64), BENCH_PG_MAX_IDLE (16), BENCH_PG_EXTRA_OPTS (more
# postgres -c options).

BENCH_ROOT=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd -P)
# shellcheck source=../scripts/lib/services.sh
source "$BENCH_ROOT/scripts/lib/services.sh"

BENCH_PG_DIR=""
BENCH_S3_DIR=""
BENCH_WORK_DIR=""
BENCH_SERVER_PID=""
BENCH_SERVER_BIN="${POS_BUILD_DIR:-$BENCH_ROOT/build}/pos-server"

BENCH_PG_USER=pos_bench
BENCH_PG_PASSWORD=pos-bench-password
BENCH_PG_DB=pos_bench
BENCH_S3_BUCKET=pos-bench

# bench_prepare [build args...]: e.g. `bench_prepare --target pos-server`.
bench_prepare() {
    "$BENCH_ROOT/scripts/install-deps"
    "$BENCH_ROOT/scripts/build" "$@"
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
  host_url: $($q "$BENCH_S3_ENDPOINT/$BENCH_S3_BUCKET")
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
# any error lines of a `wrk --latency` run.
bench_wrk_summary() {
    local name=$1 out
    out=$(cat)
    local rps
    rps=$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")
    echo "$name: ${rps:-?} requests/s"
    awk '/^ *(50|75|90|99)% / { printf "  p%s %s\n", substr($1, 1, length($1) - 1), $2 }' <<<"$out"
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
    printf '%s\t%s\t%s\n' "$(awk '/^Requests\/sec:/ { printf "%.0f", $2 }' "$1")" \
        "$(bench_wrk_ms "$(awk '$1 == "50%" { print $2 }' "$1")")" \
        "$(bench_wrk_ms "$(awk '$1 == "99%" { print $2 }' "$1")")"
}

# bench_pgbench_cells LOG_PREFIX WARM_UP SECONDS: "tps<TAB>p50<TAB>p99" of the
# transactions in the logs of `pgbench -l --log-prefix=LOG_PREFIX` that ended
# in the SECONDS after its first WARM_UP seconds (pgbench prepares its
# statements on each connection during its first transactions).
bench_pgbench_cells() {
    # Columns 3, 5 and 6 of a log line: the latency (us), the end (s, us).
    cat "$1".* | awk -v warm="$2" -v seconds="$3" '
        { latency[NR] = $3; end[NR] = $5 + $6 / 1e6
          if (NR == 1 || end[NR] - $3 / 1e6 < start) start = end[NR] - $3 / 1e6 }
        END {
            from = start + warm; to = from + seconds
            for (i = 1; i <= NR; i++) if (end[i] >= from && end[i] < to) print latency[i]
        }' | sort -n | awk -v seconds="$3" '
        { l[NR] = $1 }
        END { printf "%.0f\t%.2fms\t%.2fms\n", NR / seconds, l[int(NR * 0.50) + 1] / 1000,
              l[int(NR * 0.99) + 1] / 1000 }'
}

# bench_statement_shapes ROLE REQUESTS: what ROLE ran since the last reset,
# one "KIND TABLE<TAB>times per request" line per shape (the command and the
# table it writes or first reads, e.g. "SELECT products"), by shape; only
# statements run in at least half of REQUESTS requests. Shapes let a script
# that must differ from the server in its text (pgbench makes no UUIDs and
# binds no NULLs) still be compared with it. Leaves out BEGIN, COMMIT and SAVEPOINT
# (pg_stat_statements counts a prepared one once per connection) and the
# benches' own bench_* tables.
bench_statement_shapes() {
    bench_sql -At -F $'\t' -v role="$1" -v requests="$2" <<'SQL'
WITH run AS (
  SELECT s.calls, CASE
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
SELECT shape, round(sum(calls)::numeric / :requests) FROM run GROUP BY shape ORDER BY shape;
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
