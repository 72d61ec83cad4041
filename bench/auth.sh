#!/usr/bin/env bash
# Sign-in throughput (bcrypt-bound) and an authenticated read (token check,
# user reload, one outlet read) on a throwaway stack, with wrk at 64 connections.
# Then a sign-in flood: 256 keep-alive connections signing in to one known
# e-mail (a wrong password, then the right one) while GET /health is probed on
# a new connection every 20 ms, each probe timed from its connect to the last
# byte of the answer and capped at 5 s. The flood runs 1 s before the probes
# and past the last probe's cap, so every probe meets it. Last, with the brake
# on failed sign-ins at its default (10 per e-mail a minute; off above, so
# that floods measure hashing): floods of the right password at 128 and 256
# keep-alive connections, tills sharing one account, which no refusal may meet.
# Each run also prints the server's CPU time (user + system) per request.
#   bench/auth.sh                   # 10 s per run
#   DURATION=30s bench/auth.sh
#   BEFORE_BIN=/path/to/old/pos-server bench/auth.sh   # the flood runs on a
#                                   # second server too, same data and config
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

DURATION=${DURATION:-10s}
FLOOD_CONNECTIONS=256
PROBE_INTERVAL=0.02 # seconds between two /health probes
PROBE_CAP=5         # seconds a probe may wait for its answer

if [[ -n "${BEFORE_BIN:-}" && ! -x "$BEFORE_BIN" ]]; then
    echo "auth: BEFORE_BIN is not an executable: $BEFORE_BIN" >&2
    exit 1
fi

bench_prepare --target pos-server

BEFORE_PID=""
BRAKED_PID=""
stop_all() {
    if [[ -n "$BEFORE_PID" ]]; then stop_pid "$BEFORE_PID"; fi
    if [[ -n "$BRAKED_PID" ]]; then stop_pid "$BRAKED_PID"; fi
    bench_stop_stack
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_stack

bench_sign_up
email=$BENCH_ADMIN_EMAIL
outlet_id=$BENCH_OUTLET_ID
token=$BENCH_TOKEN
login_body="{\"email\": \"$email\", \"password\": \"$BENCH_ADMIN_PASSWORD\"}"

lua="$BENCH_WORK_DIR/login.lua"
cat >"$lua" <<EOF
wrk.method = "POST"
wrk.body = '$login_body'
wrk.headers["Content-Type"] = "application/json"
EOF

cores=$(nproc)
echo "machine: $cores cores; bcrypt cost 10"
bench_cpu_start "$BENCH_SERVER_PID"
out=$(wrk -t4 -c64 -d"$DURATION" --latency -s "$lua" "$BENCH_URL/api/v1/auth/login")
bench_wrk_summary "POST /api/v1/auth/login" <<<"$out"
rps=$(awk '/^Requests\/sec:/ { print $2 }' <<<"$out")
awk -v rps="$rps" -v cores="$cores" \
    'BEGIN { printf "  %.0f bcrypt hashes/s, %.1f per core\n", rps, rps / cores }'

bench_cpu_start "$BENCH_SERVER_PID"
out=$(wrk -t4 -c64 -d"$DURATION" --latency -H "Authorization: Bearer $token" \
    "$BENCH_URL/api/v1/outlets/detail/$outlet_id")
bench_wrk_summary "GET /api/v1/outlets/detail/:id (authenticated)" <<<"$out"

# --- Sign-in flood: does a new connection still get /health? -----------------

WORK=$BENCH_WORK_DIR/flood
mkdir -p "$WORK"

# DURATION (wrk's 10s, 2m, 1h or plain seconds) in seconds.
duration_seconds() {
    local d=$1
    case "$d" in
        *s) echo "${d%s}" ;;
        *m) echo $((${d%m} * 60)) ;;
        *h) echo $((${d%h} * 3600)) ;;
        *) echo "$d" ;;
    esac
}
probe_seconds=$(duration_seconds "$DURATION")
probes=$(awk -v s="$probe_seconds" -v i="$PROBE_INTERVAL" 'BEGIN { printf "%d", s / i }')
flood_seconds=$((probe_seconds + PROBE_CAP + 2))

# flood.lua BODY: sign-ins with BODY; at the end, one "status CODE COUNT" line
# per answer status over all threads.
flood_lua() {
    cat <<EOF
wrk.method = "POST"
wrk.body = '$1'
wrk.headers["Content-Type"] = "application/json"
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args) statuses = {} end
function response(status, headers, body) statuses[status] = (statuses[status] or 0) + 1 end
function done(summary, latency, requests)
  local total = {}
  for _, thread in ipairs(threads) do
    for status, n in pairs(thread:get("statuses")) do total[status] = (total[status] or 0) + n end
  end
  for status, n in pairs(total) do io.write(string.format("status %d %d\n", status, n)) end
end
EOF
}
flood_lua "{\"email\": \"$email\", \"password\": \"not-the-password\"}" >"$WORK/wrong.lua"
flood_lua "$login_body" >"$WORK/right.lua"

# probe.py HOST PORT COUNT INTERVAL CAP: GET /health on a new connection every
# INTERVAL seconds, COUNT times, each on a thread of its own so that a slow
# answer does not delay the next probe; prints percentiles of the time from
# the connect to the answer's last byte, timed-out probes ranking last.
cat >"$WORK/probe.py" <<'EOF'
import socket
import sys
import threading
import time

host, port = sys.argv[1], int(sys.argv[2])
count, interval, cap = int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
request = f"GET /health HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n".encode()
results = [None] * count  # seconds, or "timeout", or what failed


def complete(data):
    head, sep, body = data.partition(b"\r\n\r\n")
    if not sep:
        return False
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            return len(body) >= int(value)
    return False  # no length: read to the close


def probe(i):
    start = time.perf_counter()
    data = b""
    try:
        with socket.create_connection((host, port), timeout=cap) as s:
            s.sendall(request)
            while not complete(data):
                left = start + cap - time.perf_counter()
                if left <= 0:
                    raise socket.timeout()
                s.settimeout(left)
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
        elapsed = time.perf_counter() - start
        if not data.startswith(b"HTTP/1.1 200 "):
            results[i] = "answered " + (data.split(b"\r\n", 1)[0].decode(errors="replace") or "nothing")
        else:
            results[i] = elapsed
    except socket.timeout:
        results[i] = "timeout"
    except OSError as e:
        results[i] = type(e).__name__


threads = []
began = time.perf_counter()
for i in range(count):
    time.sleep(max(0.0, began + i * interval - time.perf_counter()))
    threads.append(threading.Thread(target=probe, args=(i,)))
    threads[-1].start()
for t in threads:
    t.join()

times = sorted(r for r in results if isinstance(r, float))
timeouts = results.count("timeout")
failures = [r for r in results if isinstance(r, str) and r != "timeout"]
ranked = times + [float("inf")] * timeouts


def ms(q):
    if not ranked:
        return "-"
    v = ranked[min(len(ranked) - 1, int(len(ranked) * q))]
    return f">{cap:g}s" if v == float("inf") else f"{v * 1000:.1f}ms"


print(f"/health on a new connection: p50 {ms(0.50)}, p99 {ms(0.99)}, max {ms(1.0)};"
      f" {count} probes, {timeouts} timed out (>{cap:g}s), {len(failures)} failed")
for what in sorted(set(failures)):
    print(f"    {failures.count(what)} probes: {what}")
EOF

# probe_health URL COUNT: the probe's summary line for the server at URL.
probe_health() {
    local port=${1##*:}
    python3 "$WORK/probe.py" 127.0.0.1 "$port" "$2" "$PROBE_INTERVAL" "$PROBE_CAP"
}

# flood NAME URL PID LUA: the flood from LUA on URL, served by PID, with the
# probes 1 s into it.
flood() {
    local name=$1 url=$2 pid=$3 lua=$4 wrk_pid probe_out rps statuses
    echo "auth: flood, $name" >&2
    # Whatever an earlier flood left queued is served first.
    curl -sf -o /dev/null --max-time 60 "$url/health"
    bench_cpu_start "$pid"
    wrk -t4 "-c$FLOOD_CONNECTIONS" "-d${flood_seconds}s" --timeout 30s -s "$lua" \
        "$url/api/v1/auth/login" >"$WORK/wrk.out" 2>&1 &
    wrk_pid=$!
    sleep 1
    probe_out=$(probe_health "$url" "$probes")
    wait "$wrk_pid" || { cat "$WORK/wrk.out" >&2; return 1; }
    bench_cpu_stop "$(bench_wrk_requests "$WORK/wrk.out")"
    rps=$(awk '/^Requests\/sec:/ { printf "%.0f", $2 }' "$WORK/wrk.out")
    statuses=$(awk '$1 == "status" { printf "%s%s x %s", sep, $2, $3; sep = ", " }' "$WORK/wrk.out")
    echo "$name: ${rps:-?} sign-ins/s ($statuses); server CPU $BENCH_CPU_US µs per sign-in"
    grep -E 'Socket errors' "$WORK/wrk.out" | sed 's/^ */  /' || true
    echo "  $probe_out"
}

servers=("$BENCH_URL")
pids=("$BENCH_SERVER_PID")
labels=("")
if [[ -n "${BEFORE_BIN:-}" ]]; then
    before_port=$(free_port)
    mkdir -p "$WORK/before"
    bench_launch_server "$BEFORE_BIN" "$WORK/before" "$before_port"
    BEFORE_PID=$BENCH_LAUNCHED_PID
    wait_http "before pos-server" "$BEFORE_PID" "http://127.0.0.1:$before_port/health" \
        "$WORK/before/server.log"
    servers+=("http://127.0.0.1:$before_port")
    pids+=("$BEFORE_PID")
    labels+=(" (before)")
fi

echo "sign-in flood: $FLOOD_CONNECTIONS keep-alive connections, one e-mail, ${flood_seconds}s;" \
    "$probes probes of /health on new connections over $DURATION, one per ${PROBE_INTERVAL}s," \
    "from 1 s into the flood"
for i in "${!servers[@]}"; do
    echo "no flood${labels[$i]}:"
    echo "  $(probe_health "${servers[$i]}" 100)"
    flood "wrong password${labels[$i]}" "${servers[$i]}" "${pids[$i]}" "$WORK/wrong.lua"
    flood "right password${labels[$i]}" "${servers[$i]}" "${pids[$i]}" "$WORK/right.lua"
done

# --- The brake on: right-password floods of one account ----------------------

BRAKED_SECONDS=5

# braked_floods BIN LABEL: BIN on the same data with the brake at 10, the
# right-password floods at 128 and 256 connections, and how many were refused.
braked_floods() {
    local bin=$1 label=$2 port connections rps statuses refused latency
    port=$(free_port)
    mkdir -p "$WORK/braked"
    BENCH_SIGN_IN_LIMIT=10 bench_launch_server "$bin" "$WORK/braked" "$port"
    BRAKED_PID=$BENCH_LAUNCHED_PID
    wait_http "braked pos-server" "$BRAKED_PID" "http://127.0.0.1:$port/health" \
        "$WORK/braked/server.log"
    for connections in 128 256; do
        echo "auth: right password, brake on, $connections connections$label" >&2
        bench_cpu_start "$BRAKED_PID"
        wrk -t4 "-c$connections" "-d${BRAKED_SECONDS}s" --timeout 30s -s "$WORK/right.lua" \
            "http://127.0.0.1:$port/api/v1/auth/login" >"$WORK/wrk.out" 2>&1
        bench_cpu_stop "$(bench_wrk_requests "$WORK/wrk.out")"
        rps=$(awk '/^Requests\/sec:/ { printf "%.0f", $2 }' "$WORK/wrk.out")
        statuses=$(awk '$1 == "status" { printf "%s%s x %s", sep, $2, $3; sep = ", " }' \
            "$WORK/wrk.out")
        refused=$(awk '$1 == "status" && $2 == 429 { n = $3 } END { print n + 0 }' "$WORK/wrk.out")
        latency=$(awk '$1 == "Latency" { printf "latency %s mean, %s max", $2, $4 }' "$WORK/wrk.out")
        echo "right password, brake on, $connections connections$label: ${rps:-?} sign-ins/s" \
            "($statuses); $refused refused; $latency; server CPU $BENCH_CPU_US µs per sign-in"
        grep -E 'Socket errors' "$WORK/wrk.out" | sed 's/^ */  /' || true
    done
    stop_pid "$BRAKED_PID"
    BRAKED_PID=""
}

braked_floods "$BENCH_SERVER_BIN" ""
if [[ -n "${BEFORE_BIN:-}" ]]; then braked_floods "$BEFORE_BIN" " (before)"; fi
