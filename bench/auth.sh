#!/usr/bin/env bash
# Sign-in throughput (bcrypt-bound) and an authenticated read (token check,
# user reload, one outlet read) on a throwaway stack, with wrk at 64 connections.
#   bench/auth.sh                   # 10 s per run
#   DURATION=30s bench/auth.sh
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

bench_prepare

trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_stack

email="bench-$RANDOM$RANDOM@example.com"
password="bench-password"
signup=$(curl -sf -X POST "$BENCH_URL/api/v1/organizations" -d @- <<EOF
{"organization_name": "Bench", "plan_type": "basic", "admin_name": "Bench Admin",
 "admin_email": "$email", "admin_password": "$password",
 "outlet_name": "Bench Outlet", "outlet_currency": "USD"}
EOF
)
outlet_id=$(jq -r '.data.default_outlet.id' <<<"$signup")
login_body="{\"email\": \"$email\", \"password\": \"$password\"}"
token=$(curl -sf -X POST "$BENCH_URL/api/v1/auth/login" -d "$login_body" | jq -r '.data.token')

lua="$BENCH_WORK_DIR/login.lua"
cat >"$lua" <<EOF
wrk.method = "POST"
wrk.body = '$login_body'
wrk.headers["Content-Type"] = "application/json"
EOF

cores=$(nproc)
echo "machine: $cores cores; bcrypt cost 10"
out=$(wrk -t4 -c64 -d"${DURATION:-10s}" --latency -s "$lua" "$BENCH_URL/api/v1/auth/login")
bench_wrk_summary "POST /api/v1/auth/login" <<<"$out"
rps=$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")
awk -v rps="$rps" -v cores="$cores" \
    'BEGIN { printf "  %.0f bcrypt hashes/s, %.1f per core\n", rps, rps / cores }'

out=$(wrk -t4 -c64 -d"${DURATION:-10s}" --latency -H "Authorization: Bearer $token" \
    "$BENCH_URL/api/v1/outlets/detail/$outlet_id")
bench_wrk_summary "GET /api/v1/outlets/detail/:id (authenticated)" <<<"$out"
