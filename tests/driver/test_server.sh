# Sourced by the end-to-end scripts that run ferrow-hs2-server ($server) as a
# child on 127.0.0.1 at a free port. Its standard output goes to
# $work/server.out (the port on the first line) and its errors to
# $work/server.err; the caller sets $server and $work and stops the server on exit.
pid=

# stop_server: ends the running server, if any.
stop_server() {
    if [ -n "$pid" ]; then
        kill -TERM "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
        pid=
    fi
}

# start_server ARGUMENTS...: a new server; its port in $port.
start_server() {
    # Gone before the child opens it, so that the wait sees only this port.
    rm -f "$work/server.out"
    "$server" --port 0 "$@" > "$work/server.out" 2> "$work/server.err" &
    pid=$!
    tries=0
    while [ ! -s "$work/server.out" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 300 ] || ! kill -0 "$pid" 2> /dev/null; then
            echo "the server printed no port" >&2
            cat "$work/server.err" >&2
            exit 1
        fi
        sleep 0.1
    done
    port=$(head -n 1 "$work/server.out")
}
