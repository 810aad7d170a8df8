#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests and benchmarks: a new cluster in a temporary
# directory, on a Unix socket in that directory (and on 127.0.0.1 with --tcp), run as an
# unprivileged user when called as root. Its superuser "penroster" has a random password that
# goes only into files (initdb's password file, then a libpq password file of mode 0600), never
# into a command line or an environment variable.
#
#   pg_test_server.sh start [--tcp]   starts one; prints its directory. DIR/env holds
#                                     PENROSTER_TEST_PG (a libpq keyword string naming its
#                                     password file), PGPASSFILE (for psql)
#                                     and, with --tcp, PENROSTER_TEST_PG_TCP
#   pg_test_server.sh kill DIR        kills the server at once (SIGKILL), as a crash would
#   pg_test_server.sh restart DIR     starts a killed or stopped server again
#   pg_test_server.sh stop DIR        stops it and removes DIR
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] && [ -x "$bindir/initdb" ] || { echo "pg_test_server: no PostgreSQL server installed" >&2; exit 1; }

# The server may not run as root: as root, it runs as postgres (or nobody).
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    local user=postgres
    id -u postgres >/dev/null 2>&1 || user=nobody
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

start_server() {
  local dir=$1
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 60 start >/dev/null
}

case "${1:-}" in
  start)
    tcp=no
    [ "${2:-}" = "--tcp" ] && tcp=yes
    dir=$(mktemp -d /tmp/penroster-pg.XXXXXX)
    trap 'as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true; rm -rf "$dir"' ERR
    chmod 0711 "$dir"
    password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
    umask 077
    printf '%s\n' "$password" >"$dir/initdb.pw"
    printf '*:*:*:penroster:%s\n' "$password" >"$dir/pgpass"
    unset password
    mkdir "$dir/data" "$dir/socket"
    if [ "$(id -u)" -eq 0 ]; then
      owner=postgres
      id -u postgres >/dev/null 2>&1 || owner=nobody
      chown "$owner" "$dir/data" "$dir/socket" "$dir/initdb.pw"
    fi
    as_owner "$bindir/initdb" -D "$dir/data" -U penroster --pwfile="$dir/initdb.pw" \
      --auth=scram-sha-256 -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    rm -f "$dir/initdb.pw"
    port=5432
    listen=""
    if [ "$tcp" = yes ]; then
      port=$(( 20000 + (RANDOM * 7 + $$) % 40000 ))
      listen=127.0.0.1
    fi
    # A throw-away cluster: no fsync (a killed server still loses nothing it reported, the
    # operating system holds the writes), room for the tests that run side by side.
    cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = '$listen'
port = $port
unix_socket_directories = '$dir/socket'
max_connections = 300
fsync = off
full_page_writes = off
EOF
    tries=0
    until start_server "$dir"; do
      tries=$((tries + 1))
      if [ "$tcp" = no ] || [ $tries -ge 5 ]; then cat "$dir/data/server.log" >&2; exit 1; fi
      port=$(( 20000 + (RANDOM * 7 + $$ + tries) % 40000 ))
      sed -i "s/^port = .*/port = $port/" "$dir/data/postgresql.conf"
    done
    export PGPASSFILE="$dir/pgpass"
    "$bindir/createdb" -h "$dir/socket" -p "$port" -U penroster penroster
    {
      echo "PENROSTER_TEST_PG='host=$dir/socket port=$port user=penroster dbname=penroster passfile=$dir/pgpass'"
      echo "PGPASSFILE='$dir/pgpass'"
      [ "$tcp" = yes ] &&
        echo "PENROSTER_TEST_PG_TCP='host=127.0.0.1 port=$port user=penroster dbname=penroster passfile=$dir/pgpass'"
    } >"$dir/env"
    trap - ERR
    echo "$dir"
    ;;
  kill)
    # The whole server at once, its postmaster and every process it started, as a crash.
    dir=${2:?directory}
    pid=$(head -n 1 "$dir/data/postmaster.pid")
    pids="$pid $(pgrep -P "$pid" | tr '\n' ' ')"
    kill -KILL $pids 2>/dev/null || true
    for _ in $(seq 200); do
      alive=no
      for p in $pids; do kill -0 "$p" 2>/dev/null && alive=yes; done
      [ $alive = no ] && break
      sleep 0.05
    done
    ;;
  restart)
    dir=${2:?directory}
    # What the killed server left: its lock files, whose process ids may have been reused.
    rm -f "$dir/data/postmaster.pid" "$dir"/socket/.s.PGSQL.*
    start_server "$dir"
    ;;
  stop)
    dir=${2:?directory}
    [ -d "$dir" ] || exit 0
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: pg_test_server.sh start [--tcp] | kill DIR | restart DIR | stop DIR" >&2
    exit 64
    ;;
esac
