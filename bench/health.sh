#!/usr/bin/env bash
# Throughput and latency of GET /health on a throwaway stack, with wrk, and
# the server's CPU time (user + system) per request.
#   bench/health.sh                 # 10 s
#   DURATION=30s bench/health.sh
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

bench_prepare

trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_stack

bench_cpu_start "$BENCH_SERVER_PID"
out=$(wrk -t4 -c64 -d"${DURATION:-10s}" --latency "$BENCH_URL/health")
bench_wrk_summary "GET /health" <<<"$out"
