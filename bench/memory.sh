#!/usr/bin/env bash
# What one tenant's large catalogue costs the server in memory: on a throwaway
# stack, one signed-up organization gets PRODUCTS products with VARIANTS
# variants each (inserted by SQL, so any count can be set up, also one the API
# refuses), then PAGES requests of GET /api/v1/products?limit=LIMIT (10) run,
# CONCURRENCY at a time. Prints the answer's size and time, and the server's
# resident memory (VmRSS, VmHWM from /proc/<pid>/status) at start, after the
# sign-up, after the pages and after a few idle seconds.
#   bench/memory.sh                                    # 10 x 200 variants, this build
#   VARIANTS=40000 MEMORY_SERVER_BIN=/path/pos-server bench/memory.sh   # another binary
#   MALLOC_ARENA_MAX=2 bench/memory.sh                 # glibc's arena cap, for comparison
#   PRODUCTS=100 LIMIT=100 bench/memory.sh            # the largest page the cap allows
#   BENCH_SERVER_THREADS=4 PAGES=40 CONCURRENCY=8 bench/memory.sh
# MEMORY_SERVER_BIN skips the build and runs that binary instead of this
# build's pos-server (POS_BUILD_DIR, as for scripts/build).
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

PRODUCTS=${PRODUCTS:-10}
VARIANTS=${VARIANTS:-200}
PAGES=${PAGES:-20}
LIMIT=${LIMIT:-10}
CONCURRENCY=${CONCURRENCY:-4}
IDLE_SECONDS=${IDLE_SECONDS:-5}

if [[ -n "${MEMORY_SERVER_BIN:-}" ]]; then
    BENCH_SERVER_BIN=$MEMORY_SERVER_BIN
else
    bench_prepare --target pos-server
fi

trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_stack

echo "server: $BENCH_SERVER_BIN (threads: ${BENCH_SERVER_THREADS:-0}, MALLOC_ARENA_MAX: ${MALLOC_ARENA_MAX:-unset})"
echo "catalogue: $PRODUCTS products x $VARIANTS variants; $PAGES pages of $LIMIT, $CONCURRENCY at a time"
bench_memory "at start"

bench_sign_up
bench_sql -q -v org="$BENCH_ORG_ID" -v products="$PRODUCTS" -v variants="$VARIANTS" <<'SQL'
INSERT INTO categories (organization_id, name) VALUES (:'org', 'Menu');
INSERT INTO products (organization_id, category_id, name, price, created_at, updated_at)
SELECT :'org', (SELECT id FROM categories WHERE organization_id = :'org'),
       'Product ' || p, 10, now(), now()
FROM generate_series(1, :products) AS p;
INSERT INTO product_variants (product_id, name, price_modifier, cost)
SELECT p.id, 'Variant ' || v, 0.5, 0
FROM products p CROSS JOIN generate_series(1, :variants) AS v
WHERE p.organization_id = :'org';
VACUUM ANALYZE;
SQL
bench_memory "after the sign-up"

answers="$BENCH_WORK_DIR/pages.txt"
seq "$PAGES" | xargs -P "$CONCURRENCY" -I{} curl -s -o /dev/null \
    -w '%{http_code} %{size_download} %{time_total}\n' \
    -H "Authorization: Bearer $BENCH_TOKEN" "$BENCH_URL/api/v1/products?limit=$LIMIT" >"$answers"
bench_page_summary "$answers"
bench_memory "after the pages"
sleep "$IDLE_SECONDS"
bench_memory "after ${IDLE_SECONDS} s idle"
