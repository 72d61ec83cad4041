#!/usr/bin/env bash
# Whether the server gives memory back after a burst of connections: on a
# throwaway stack, IDLE (5000) keep-alive connections each make one request
# and stay open, SLOW (2000) clients send half a request header and stall,
# and meanwhile FLOODS (2) sign-in floods of FLOOD_CONNECTIONS (256) keep-alive
# connections run FLOOD_SECONDS (5) each; then every client closes. Prints
# the server's resident memory (VmRSS from /proc/<pid>/status) before the
# burst, its peak (sampled every 0.1 s, and VmHWM) and AFTER_SECONDS (10) after
# the last client closed; and the server's CPU time (user + system) per
# sign-in of each flood.
#   bench/burst_memory.sh
#   IDLE=10000 SLOW=0 bench/burst_memory.sh
#   BEFORE_BIN=/path/to/old/pos-server bench/burst_memory.sh   # that binary instead
# The sign-in brake is off (BENCH_SIGN_IN_LIMIT), so every sign-in is hashed.
set -euo pipefail

# shellcheck source=lib.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

IDLE=${IDLE:-5000}
SLOW=${SLOW:-2000}
FLOODS=${FLOODS:-2}
FLOOD_CONNECTIONS=${FLOOD_CONNECTIONS:-256}
FLOOD_SECONDS=${FLOOD_SECONDS:-5}
AFTER_SECONDS=${AFTER_SECONDS:-10}

if [[ -n "${BEFORE_BIN:-}" ]]; then
    if [[ ! -x "$BEFORE_BIN" ]]; then
        echo "burst_memory: BEFORE_BIN is not an executable: $BEFORE_BIN" >&2
        exit 1
    fi
    BENCH_SERVER_BIN=$BEFORE_BIN
else
    bench_prepare --target pos-server
fi

CLIENTS_PID=""
SAMPLER_PID=""
stop_all() {
    if [[ -n "$SAMPLER_PID" ]]; then stop_pid "$SAMPLER_PID"; fi
    if [[ -n "$CLIENTS_PID" ]]; then stop_pid "$CLIENTS_PID"; fi
    bench_stop_stack
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bench_start_stack
bench_sign_up
WORK=$BENCH_WORK_DIR/burst
mkdir -p "$WORK"

# rss: the server's VmRSS in MiB.
rss() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$BENCH_SERVER_PID/status"; }
hwm() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$BENCH_SERVER_PID/status"; }

# clients.py PORT IDLE SLOW READY: opens the idle connections (one answered
# GET /health each) and the slow ones (half a header), touches READY, and
# holds them all until it is stopped.
cat >"$WORK/clients.py" <<'EOF'
import signal
import socket
import sys

port, idle, slow, ready = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
request = b"GET /health HTTP/1.1\r\nHost: bench\r\n\r\n"
held = []


def complete(data):
    head, sep, body = data.partition(b"\r\n\r\n")
    for line in head.split(b"\r\n")[1:] if sep else []:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            return len(body) >= int(value)
    return False


signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM])
for _ in range(idle):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(request)
    answer = b""
    while not complete(answer):
        chunk = s.recv(4096)
        if not chunk:
            raise SystemExit("an idle connection was closed before its answer")
        answer += chunk
    held.append(s)
for _ in range(slow):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /health HTTP/1.1\r\nHost: bench\r\nX-Slow: ")
    held.append(s)
open(ready, "w").close()
signal.sigwait([signal.SIGTERM])
for s in held:
    s.close()
EOF

cat >"$WORK/login.lua" <<EOF
wrk.method = "POST"
wrk.body = '{"email": "$BENCH_ADMIN_EMAIL", "password": "$BENCH_ADMIN_PASSWORD"}'
wrk.headers["Content-Type"] = "application/json"
EOF

echo "server: $BENCH_SERVER_BIN (threads: ${BENCH_SERVER_THREADS:-0})"
echo "burst: $IDLE idle connections, $SLOW slow clients, $FLOODS sign-in floods of" \
    "$FLOOD_CONNECTIONS connections x ${FLOOD_SECONDS}s"
echo "before the burst:        VmRSS $(rss) MiB"

(while sleep 0.1; do rss; echo; done) >"$WORK/samples.txt" 2>/dev/null &
SAMPLER_PID=$!

python3 "$WORK/clients.py" "$BENCH_PORT" "$IDLE" "$SLOW" "$WORK/ready" &
CLIENTS_PID=$!
until [[ -e "$WORK/ready" ]]; do
    kill -0 "$CLIENTS_PID" 2>/dev/null || { echo "burst_memory: the clients failed" >&2; exit 1; }
    sleep 0.1
done
echo "connections open:        VmRSS $(rss) MiB"
for ((i = 1; i <= FLOODS; i++)); do
    bench_cpu_start "$BENCH_SERVER_PID"
    wrk -t4 "-c$FLOOD_CONNECTIONS" "-d${FLOOD_SECONDS}s" --timeout 30s -s "$WORK/login.lua" \
        "$BENCH_URL/api/v1/auth/login" >"$WORK/wrk.out"
    bench_cpu_stop "$(bench_wrk_requests "$WORK/wrk.out")"
    echo "after sign-in flood $i:   VmRSS $(rss) MiB" \
        "($(awk '/^Requests\/sec:/ { printf "%.0f", $2 }' "$WORK/wrk.out") sign-ins/s," \
        "server CPU $BENCH_CPU_US µs per sign-in)"
done
stop_pid "$CLIENTS_PID"
CLIENTS_PID=""
closed_at=$EPOCHREALTIME
stop_pid "$SAMPLER_PID"
SAMPLER_PID=""
echo "peak:                    VmRSS $(sort -n "$WORK/samples.txt" | tail -n 1) MiB" \
    "(VmHWM $(hwm) MiB)"
for ((s = 1; s <= AFTER_SECONDS; s++)); do
    sleep "$(awk -v at="$closed_at" -v s="$s" -v now="$EPOCHREALTIME" \
        'BEGIN { d = at + s - now; print (d > 0 ? d : 0) }')"
    if ((s == 1 || s == 2 || s == 5 || s == AFTER_SECONDS)); then
        printf '%2d s after the last close: VmRSS %s MiB\n' "$s" "$(rss)"
    fi
done
