#!/usr/bin/env bash
# Uploads of 1 MiB files through the server next to the same signed PUTs sent
# straight to s3rver, on a throwaway stack, with one client for both: curl
# --parallel, CONNECTIONS transfers at once, UPLOADS transfers per run.
#   server: POST /api/v1/files/upload (multipart form, a bearer token)
#   direct: PUT /<bucket>/<key> signed with --aws-sigv4, x-amz-acl public-read
# Prints each side's uploads per second and MiB/s, the ratio, and the
# server's peak RSS during its run (VmHWM, reset before each run). The server
# holds at most UPLOAD_MEMORY_MIB (64) of upload bodies at once; runs at 128
# and 300 connections (curl's most) show the RSS staying bounded when more
# uploads are in flight than that.
#   bench/uploads.sh
#   UPLOADS=800 CONNECTIONS=16 UPLOAD_MEMORY_MIB=256 bench/uploads.sh
#   POS_BUILD_DIR=/path/to/build bench/uploads.sh   # that build's pos-server
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

UPLOADS=${UPLOADS:-400}
CONNECTIONS=${CONNECTIONS:-16}
export BENCH_UPLOAD_MEMORY_MIB=${UPLOAD_MEMORY_MIB:-64}
SIZE=$((1024 * 1024))

bench_prepare --target pos-server
trap bench_stop_stack EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
bench_start_stack
bench_sign_up

work=$(mktemp -d /tmp/pos-bench-uploads.XXXXXX)
trap 'rm -rf -- "$work"; bench_stop_stack' EXIT
head -c "$SIZE" /dev/urandom >"$work/file.bin"
sha=$(sha256sum "$work/file.bin" | cut -d' ' -f1)

# curl config files: one transfer a block, the blocks separated by "next".
server_config() {
    local label=$1 i
    for ((i = 0; i < UPLOADS; i++)); do
        printf 'url = "%s/api/v1/files/upload"\n' "$BENCH_URL"
        printf 'header = "Authorization: Bearer %s"\n' "$BENCH_TOKEN"
        printf 'form = "file=@%s;filename=%s-%d.bin;type=application/octet-stream"\n' \
            "$work/file.bin" "$label" "$i"
        printf 'form = "file_type=other"\n'
        printf 'output = "/dev/null"\n'
        printf 'write-out = "%%{http_code}\\n"\n'
        if ((i + 1 < UPLOADS)); then printf 'next\n'; fi
    done >"$work/server-$label.cfg"
}
direct_config() {
    local i
    for ((i = 0; i < UPLOADS; i++)); do
        printf 'url = "%s/%s/public/direct-%d.bin"\n' "$BENCH_S3_ENDPOINT" "$BENCH_S3_BUCKET" "$i"
        printf 'upload-file = "%s"\n' "$work/file.bin"
        printf 'aws-sigv4 = "aws:amz:us-east-1:s3"\n'
        printf 'user = "S3RVER:S3RVER"\n'
        printf 'header = "x-amz-acl: public-read"\n'
        printf 'header = "x-amz-content-sha256: %s"\n' "$sha"
        printf 'header = "Content-Type: application/octet-stream"\n'
        printf 'output = "/dev/null"\n'
        printf 'write-out = "%%{http_code}\\n"\n'
        if ((i + 1 < UPLOADS)); then printf 'next\n'; fi
    done >"$work/direct.cfg"
}

# run NAME CONFIG PARALLEL: the transfers of CONFIG, PARALLEL at once; prints
# the rate and the answers' statuses, and sets RATE (uploads per second).
run() {
    local name=$1 config=$2 parallel=$3 start end statuses
    start=$EPOCHREALTIME
    statuses=$(curl -s --no-progress-meter --parallel --parallel-max "$parallel" -K "$config" |
        sort | uniq -c | awk '{ printf " %s x%s", $2, $1 }')
    end=$EPOCHREALTIME
    RATE=$(awk -v n="$UPLOADS" -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", n / (e - s) }')
    awk -v name="$name" -v n="$UPLOADS" -v s="$start" -v e="$end" -v st="$statuses" 'BEGIN {
        printf "%-34s %7.1f uploads/s %7.1f MiB/s   status%s\n", name, n / (e - s), n / (e - s), st }'
}

reset_peak() { echo 5 >"/proc/$BENCH_SERVER_PID/clear_refs"; }

direct_config

# Each side three times, in turns, after one run that opens the connections
# (the server's pool and its handles to the store): the best of each counts.
echo "$UPLOADS uploads of 1 MiB each, curl --parallel; server threads: ${BENCH_SERVER_THREADS:-one per core}"
server_config warm
run "warm-up through the server" "$work/server-warm.cfg" "$CONNECTIONS"
best_direct=0
best_served=0
for round in 1 2 3; do
    run "direct to s3rver, $CONNECTIONS at once" "$work/direct.cfg" "$CONNECTIONS"
    best_direct=$(awk -v a="$RATE" -v b="$best_direct" 'BEGIN { print (a > b ? a : b) }')
    server_config "r$round"
    reset_peak
    run "through the server, $CONNECTIONS at once" "$work/server-r$round.cfg" "$CONNECTIONS"
    best_served=$(awk -v a="$RATE" -v b="$best_served" 'BEGIN { print (a > b ? a : b) }')
    bench_memory "  after it"
done
awk -v a="$best_served" -v b="$best_direct" \
    'BEGIN { printf "best: server %.1f/s, direct %.1f/s, server / direct: %.2f\n", a, b, a / b }'

for more in 128 300; do
    server_config "more$more"
    reset_peak
    run "through the server, $more at once" "$work/server-more$more.cfg" "$more"
    bench_memory "  after $more at once"
done
echo "file rows: $(bench_sql -Atc 'SELECT COUNT(*) FROM files')"
