#!/usr/bin/env bash
# Catalogue reads on a throwaway stack with 10,000 products in one
# organization (two variants on most products): a product list page of 10
# (category and variants loaded) and a product by id, with wrk at 64
# connections, and the server's CPU time (user + system) per request. Also
# counts the SQL statements each request runs (product and variant reads), to
# show that a page loads its relations in a fixed number of queries and that a
# read by id is one scoped statement.
#   bench/catalogue.sh              # 10 s per run
#   DURATION=30s bench/catalogue.sh
#   BENCH_PG_MAX_IDLE=64 bench/catalogue.sh   # keep every pooled connection open
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

PRODUCTS=10000

bench_prepare

trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

BENCH_PG_EXTRA_OPTS="-c shared_preload_libraries=pg_stat_statements" bench_start_stack

bench_sign_up
token=$BENCH_TOKEN
bench_seed_catalogue "$PRODUCTS"

pages=$((PRODUCTS / 10))
list_lua="$BENCH_WORK_DIR/list.lua"
cat >"$list_lua" <<EOF
wrk.headers["Authorization"] = "Bearer $token"
request = function()
  return wrk.format("GET", "/api/v1/products?page=" .. math.random(1, $pages) .. "&limit=10")
end
EOF

get_lua="$BENCH_WORK_DIR/get.lua"
{
    echo "wrk.headers[\"Authorization\"] = \"Bearer $token\""
    echo "local ids = {"
    bench_sql -At -c "SELECT '\"' || id || '\",' FROM products ORDER BY random() LIMIT 1000"
    echo "}"
    echo 'request = function()'
    echo '  return wrk.format("GET", "/api/v1/products/" .. ids[math.random(1, #ids)])'
    echo 'end'
} >"$get_lua"

# statements_per_request NAME PATH: the statements one request runs, the
# token check's user reload included.
statements_per_request() {
    local name=$1 path=$2 n=20 calls
    bench_sql -c "SELECT pg_stat_statements_reset()" >/dev/null
    for _ in $(seq "$n"); do
        curl -sf -o /dev/null -H "Authorization: Bearer $token" "$BENCH_URL$path"
    done
    calls=$(bench_sql -At -c "SELECT COALESCE(sum(calls), 0) FROM pg_stat_statements
        WHERE dbid = (SELECT oid FROM pg_database WHERE datname = current_database())
        AND query NOT LIKE '%pg_stat_statements%'")
    awk -v calls="$calls" -v n="$n" -v name="$name" \
        'BEGIN { printf "%s: %.1f SQL statements per request\n", name, calls / n }'
}

sample_id=$(bench_sql -At -c "SELECT id FROM products ORDER BY random() LIMIT 1")
sample_variant=$(bench_sql -At -c "SELECT id FROM product_variants ORDER BY random() LIMIT 1")
variant_owner=$(bench_sql -At -c "SELECT product_id FROM product_variants WHERE id = '$sample_variant'")
variants=$(bench_sql -At -c 'SELECT count(*) FROM product_variants')
echo "machine: $(nproc) cores; $PRODUCTS products, 10 categories, $variants variants"
statements_per_request "list, page of 10" "/api/v1/products?page=500&limit=10"
statements_per_request "list, page of 100" "/api/v1/products?page=50&limit=100"
statements_per_request "product by id" "/api/v1/products/$sample_id"
statements_per_request "variant by id" "/api/v1/product-variants/$sample_variant"
statements_per_request "variants of a product" "/api/v1/products/$variant_owner/variants"

bench_cpu_start "$BENCH_SERVER_PID"
out=$(wrk -t4 -c64 -d"${DURATION:-10s}" --latency -s "$list_lua" "$BENCH_URL")
bench_wrk_summary "GET /api/v1/products?page=<random>&limit=10" <<<"$out"

bench_cpu_start "$BENCH_SERVER_PID"
out=$(wrk -t4 -c64 -d"${DURATION:-10s}" --latency -s "$get_lua" "$BENCH_URL")
bench_wrk_summary "GET /api/v1/products/:id (random of 1000)" <<<"$out"
