#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and benchmarks.
#   pgcluster.sh start DIR   creates the cluster in DIR (run as the postgres system user, reachable
#                            only through a Unix socket in DIR) and prints its connection string
#   pgcluster.sh stop DIR    stops it and removes DIR
#   pgcluster.sh restart DIR restarts its server (ending every session); halt DIR stops the server
#                            only, keeping DIR, and restart starts it again
# Only the cluster's owner reaches it: DIR is the postgres user's own (mode 0700) and there is no
# TCP listener, so the socket in it opens for the postgres user and root alone; inside, local
# logins are trusted, as for any socket only its owner can open.
# The login role norva_owner owns the database norva without being a superuser, as an ERP
# database's owner would; it may create databases, so that each test gets one of its own, and
# roles, for the ERP users the tests log in as. The ERP's group role norva_user is made here, as a
# cluster's administrator makes it once for all its ERP databases (test processes making it at
# the same moment would collide). norva_demo is
# the demo's ERP user, a login without any right until norvadb grant-user makes it an ERP user.
# Every statement is logged (server.log in DIR), so that tests can look for secrets in the log.
# The owner may end other sessions' backends (pg_signal_backend), as the tests of a lost connection do.
set -euo pipefail

BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$BIN/initdb" ] || { echo "PostgreSQL's server programs are not installed (scripts/deps.sh)" >&2; exit 1; }
PORT=5432

as_postgres() {
  if [ "$(id -un)" = postgres ]; then "$@"; else runuser -u postgres -- "$@"; fi
}

start() {
  local dir="$1"
  [ -e "$dir" ] && stop "$dir"
  mkdir -p "$dir"
  chown postgres: "$dir"
  chmod 700 "$dir"
  as_postgres "$BIN/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  # No TCP listener: only processes that can open the socket in DIR reach the cluster.
  as_postgres "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $PORT -c fsync=off -c max_connections=60 -c log_statement=all" start
  as_postgres "$BIN/psql" -h "$dir" -p "$PORT" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE norva_owner LOGIN CREATEDB CREATEROLE" -c "CREATE ROLE norva_demo LOGIN" -c "CREATE ROLE norva_user NOLOGIN" \
    -c "CREATE DATABASE norva OWNER norva_owner" \
    -c "GRANT pg_signal_backend TO norva_owner" >/dev/null
  echo "host=$dir port=$PORT dbname=norva user=norva_owner"
}

stop() {
  local dir="$1"
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_postgres "$BIN/pg_ctl" -D "$dir/data" -m immediate -w -s stop || true
  fi
  rm -rf "$dir"
}

# Tests of a lost connection: the server goes away under open sessions and comes back.
restart() {
  as_postgres "$BIN/pg_ctl" -D "$1/data" -l "$1/server.log" -w -s -m fast restart >/dev/null
}

halt() {
  as_postgres "$BIN/pg_ctl" -D "$1/data" -w -s -m fast stop
}

case "${1:-}" in
  start) start "${2:?folder}" ;;
  stop) stop "${2:?folder}" ;;
  restart) restart "${2:?folder}" ;;
  halt) halt "${2:?folder}" ;;
  *) echo "usage: $0 start|stop|restart|halt DIR" >&2; exit 2 ;;
esac
