# shellcheck shell=bash
# Helpers to run the local services the server needs: a PostgreSQL cluster of
# our own (never the system one) and s3rver as the S3-compatible store.
#
# Source it:  source "$ROOT/scripts/lib/services.sh"
#
# Every server listens on 127.0.0.1 only. As root, PostgreSQL runs as the
# postgres user (initdb refuses root); its folders must be reachable by it.

SERVICES_ROOT=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.." && pwd -P)
PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
S3RVER_DIR="$SERVICES_ROOT/tools/s3rver"

# Print a free TCP port on 127.0.0.1.
free_port() {
    /usr/bin/python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()'
}

# Run a PostgreSQL tool as the cluster's owner: postgres when we are root,
# else ourselves. Runs from / so a cwd postgres cannot enter does no harm.
_pg_as_owner() {
    if [[ $EUID -eq 0 ]]; then
        (cd / && runuser -u postgres -- "$@")
    else
        "$@"
    fi
}

_pg_running() {
    [[ -f "$1/postmaster.pid" ]] && _pg_as_owner "$PG_BIN/pg_ctl" -D "$1" status >/dev/null 2>&1
}

# pg_start DATADIR PORT
# Create the cluster if DATADIR has none, start it on 127.0.0.1:PORT with its
# unix socket in DATADIR and its log in DATADIR/server.log, wait until ready.
# A cluster already running in DATADIR on PORT is reused.
# Extra server options: PG_EXTRA_OPTS (e.g. "-c fsync=off").
pg_start() {
    if [[ $# -ne 2 ]]; then
        echo "usage: pg_start DATADIR PORT" >&2
        return 2
    fi
    local dir=$1 port=$2
    mkdir -p -- "$dir"
    dir=$(cd -- "$dir" && pwd -P)

    # Unix socket paths are limited to 107 bytes.
    if (( ${#dir} + ${#port} + 10 > 107 )); then
        echo "pg_start: path too long for a unix socket: $dir" >&2
        return 1
    fi

    if [[ $EUID -eq 0 ]]; then
        if ! id postgres >/dev/null 2>&1; then
            echo "pg_start: no postgres user (run scripts/install-deps)" >&2
            return 1
        fi
        if [[ ! -f "$dir/PG_VERSION" ]]; then
            chown postgres:postgres "$dir"
        fi
        if ! runuser -u postgres -- test -x "$dir"; then
            echo "pg_start: the postgres user cannot reach $dir" >&2
            return 1
        fi
    fi

    if [[ ! -f "$dir/PG_VERSION" ]]; then
        local out
        if ! out=$(_pg_as_owner "$PG_BIN/initdb" -D "$dir" -U postgres \
                --auth-local=trust --auth-host=scram-sha-256 \
                -E UTF8 --locale=C.UTF-8 2>&1); then
            echo "$out" >&2
            echo "pg_start: initdb failed in $dir" >&2
            return 1
        fi
    fi

    if _pg_running "$dir"; then
        local running_port
        running_port=$(sed -n 4p "$dir/postmaster.pid" 2>/dev/null || true)
        if [[ "$running_port" != "$port" ]]; then
            echo "pg_start: cluster in $dir runs on port $running_port; restarting on $port" >&2
            pg_stop "$dir"
        else
            echo "PostgreSQL already running in $dir on port $port; reusing it" >&2
        fi
    fi

    if ! _pg_running "$dir"; then
        # pg_ctl hands -o to a shell: quote the socket folder for it.
        local qdir=${dir//\'/\'\\\'\'}
        local opts="-c listen_addresses=127.0.0.1 -p $port -k '$qdir' -c TimeZone=UTC"
        if [[ -n "${PG_EXTRA_OPTS:-}" ]]; then
            opts+=" $PG_EXTRA_OPTS"
        fi
        if ! _pg_as_owner "$PG_BIN/pg_ctl" -D "$dir" -l "$dir/server.log" \
                -w -t 120 -o "$opts" start >/dev/null; then
            echo "pg_start: PostgreSQL did not start; end of $dir/server.log:" >&2
            tail -n 30 "$dir/server.log" >&2 || true
            return 1
        fi
    fi

    local i
    for ((i = 0; i < 120; i++)); do
        if "$PG_BIN/pg_isready" -q -h "$dir" -p "$port" -U postgres -d postgres &&
            "$PG_BIN/pg_isready" -q -h 127.0.0.1 -p "$port" -U postgres -d postgres; then
            return 0
        fi
        sleep 0.5
    done
    echo "pg_start: PostgreSQL in $dir not ready on port $port; end of its log:" >&2
    tail -n 30 "$dir/server.log" >&2 || true
    return 1
}

# pg_stop DATADIR: fast shutdown; nothing to do if it is not running.
pg_stop() {
    if [[ $# -ne 1 ]]; then
        echo "usage: pg_stop DATADIR" >&2
        return 2
    fi
    local dir=$1
    if _pg_running "$dir"; then
        _pg_as_owner "$PG_BIN/pg_ctl" -D "$dir" -m fast -w -t 60 stop >/dev/null 2>&1 || true
    fi
    return 0
}

# pg_psql DATADIR PORT [psql args...]: psql as superuser postgres over the
# unix socket in DATADIR (trusted), stopping at the first error.
pg_psql() {
    if [[ $# -lt 2 ]]; then
        echo "usage: pg_psql DATADIR PORT [psql args...]" >&2
        return 2
    fi
    local dir=$1 port=$2
    shift 2
    "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres "$@"
}

# pg_ensure_role_db DATADIR PORT ROLE PASSWORD DBNAME
# Create the login role (or reset its password) and its database if missing.
# Names and password go in as psql variables, never spliced into SQL.
pg_ensure_role_db() {
    if [[ $# -ne 5 ]]; then
        echo "usage: pg_ensure_role_db DATADIR PORT ROLE PASSWORD DBNAME" >&2
        return 2
    fi
    local dir=$1 port=$2 role=$3 password=$4 db=$5
    pg_psql "$dir" "$port" -d postgres \
        -v role="$role" -v pw="$password" -v db="$db" <<'SQL'
SELECT NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'role') AS need_role \gset
\if :need_role
CREATE ROLE :"role" LOGIN PASSWORD :'pw';
\else
ALTER ROLE :"role" WITH LOGIN PASSWORD :'pw';
\endif
SELECT NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = :'db') AS need_db \gset
\if :need_db
CREATE DATABASE :"db" OWNER :"role";
\endif
SQL
}

# True when PID is a live (not zombie) process.
_pid_alive() {
    local pid=$1 stat
    [[ -n "$pid" ]] || return 1
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ "${stat%% *}" != Z ]]
}

# wait_http NAME PID URL LOG: wait until URL answers. Returns 1, showing the
# end of LOG, when PID exits first or 30 s pass.
wait_http() {
    local name=$1 pid=$2 url=$3 log=$4 i
    for ((i = 0; i < 120; i++)); do
        if ! _pid_alive "$pid"; then
            wait "$pid" 2>/dev/null || true
            echo "$name exited; its log:" >&2
            tail -n 30 "$log" >&2 || true
            return 1
        fi
        if curl -s -o /dev/null --max-time 2 "$url"; then
            return 0
        fi
        sleep 0.25
    done
    echo "$name is not answering on $url; its log:" >&2
    tail -n 30 "$log" >&2 || true
    return 1
}

# stop_pid PID: SIGTERM, then SIGKILL if it is still alive after 10 s; reaps it
# when it is a child of this shell.
stop_pid() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 40; i++)); do
        _pid_alive "$pid" || break
        sleep 0.25
    done
    if _pid_alive "$pid"; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

# s3_start DIR PORT BUCKET
# Start s3rver on 127.0.0.1:PORT with its objects in DIR/data and BUCKET
# created; pid in DIR/s3rver.pid, log in DIR/s3rver.log. Credentials are
# s3rver's fixed S3RVER / S3RVER; signatures are checked.
s3_start() {
    if [[ $# -ne 3 ]]; then
        echo "usage: s3_start DIR PORT BUCKET" >&2
        return 2
    fi
    local dir=$1 port=$2 bucket=$3
    if [[ ! -f "$S3RVER_DIR/node_modules/@20minutes/s3rver/lib/cli.js" ]]; then
        echo "s3_start: s3rver is not installed in $S3RVER_DIR (run scripts/install-deps)" >&2
        return 1
    fi
    mkdir -p -- "$dir/data"
    dir=$(cd -- "$dir" && pwd -P)
    s3_stop "$dir"

    node "$S3RVER_DIR/start.js" --address 127.0.0.1 --port "$port" \
        --directory "$dir/data" --no-vhost-buckets --configure-bucket "$bucket" \
        --silent </dev/null >"$dir/s3rver.log" 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/s3rver.pid"

    if ! wait_http "s3rver" "$pid" "http://127.0.0.1:$port/" "$dir/s3rver.log"; then
        s3_stop "$dir"
        return 1
    fi
}

# s3_stop DIR: stop the s3rver whose pid is in DIR/s3rver.pid, if any.
s3_stop() {
    if [[ $# -ne 1 ]]; then
        echo "usage: s3_stop DIR" >&2
        return 2
    fi
    local pidfile="$1/s3rver.pid" pid cmdline
    [[ -f "$pidfile" ]] || return 0
    pid=$(<"$pidfile")
    cmdline=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)
    # Only signal the pid if it still is our s3rver, not a reused pid.
    if _pid_alive "$pid" && [[ "$cmdline" == *s3rver/start.js* ]]; then
        stop_pid "$pid"
    fi
    rm -f "$pidfile"
    return 0
}
