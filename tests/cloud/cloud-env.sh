#!/usr/bin/env bash
# Runs a command against a private stand-in of the hosted back end:
#   - a PostgreSQL cluster in a temporary folder, prepared as the hosted
#     service prepares a project's database, with backend/schema.sql applied;
#   - tests/cloud/standin.py on a free loopback port, in front of it;
#   - a session D-Bus of its own with an unlocked gnome-keyring (Secret Service).
# The command sees VANTREL_CLOUD_URL, VANTREL_CLOUD_KEY, VANTREL_STANDIN_CONTROL
# (the secret of the stand-in's control endpoints), VANTREL_STANDIN_PGHOST and
# DBUS_SESSION_BUS_ADDRESS. Everything is stopped and removed when it ends.
# Works as root (PostgreSQL then runs as the postgres system user) or as a
# normal user.
#   tests/cloud/cloud-env.sh <command> [args...]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
python=/usr/bin/python3

pgbin=""
for v in 15 16 17; do
  if [ -x "/usr/lib/postgresql/$v/bin/initdb" ]; then pgbin="/usr/lib/postgresql/$v/bin"; break; fi
done
if [ -z "$pgbin" ]; then echo "cloud-env: PostgreSQL server not installed (Debian package postgresql)" >&2; exit 1; fi

# As root the cluster belongs to the postgres system user, who must be able to
# reach the folder: fall back to /tmp when TMPDIR is private to root.
as_pg=()
base=${TMPDIR:-/tmp}
if [ "$(id -u)" -eq 0 ]; then
  as_pg=(runuser -u postgres --)
  if ! runuser -u postgres -- test -x "$base"; then base=/tmp; fi
fi
work=$(mktemp -d "$base/vantrel-cloud.XXXXXX")
chmod 755 "$work"

pids=()
pg_started=0
cleanup() {
  local status=$?
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$pg_started" = 1 ]; then
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/pg" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT INT TERM

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1; shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries-1))
    if [ "$tries" -le 0 ]; then echo "cloud-env: gave up waiting for: $*" >&2; return 1; fi
    sleep 0.1
  done
}

# PostgreSQL on a Unix socket only: no TCP port to collide with other runs.
mkdir -p "$work/pg" "$work/sock"
if [ "$(id -u)" -eq 0 ]; then chown postgres: "$work/pg" "$work/sock"; fi
"${as_pg[@]}" "$pgbin/initdb" --no-sync -D "$work/pg" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 \
  >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/pg" -l "$work/sock/server.log" -w -t 60 start \
  -o "-c listen_addresses='' -k $work/sock -c timezone=UTC -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
  >/dev/null || { cat "$work/sock/server.log" >&2 2>/dev/null; exit 1; }
pg_started=1
export VANTREL_STANDIN_PGHOST="$work/sock"
psql_su=(env PGOPTIONS=-c\ client_min_messages=warning psql -X -q -h "$work/sock" -U postgres -d postgres -v ON_ERROR_STOP=1)
"${psql_su[@]}" -f "$here/hosted-prepare.sql" >/dev/null
"${psql_su[@]}" -f "$root/backend/schema.sql" >/dev/null

# The stand-in, with secrets of this run only.
export VANTREL_CLOUD_KEY="sb_publishable_$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9_-' | head -c 31)"
export VANTREL_STANDIN_CONTROL="$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 32)"
VANTREL_STANDIN_JWT_SECRET="$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 48)" \
  "$python" "$here/standin.py" --pghost "$work/sock" --port-file "$work/port" \
  >"$work/standin.log" 2>&1 &
pids+=($!)
if ! wait_for 200 test -s "$work/port"; then cat "$work/standin.log" >&2; exit 1; fi
export VANTREL_CLOUD_URL="http://127.0.0.1:$(cat "$work/port")"
export VANTREL_STANDIN_LOG="$work/standin.log"

# A session bus of its own with an unlocked keyring on it, its files and
# sockets in this run's folder.
source "$here/../support/keyring-session.sh"
start_keyring_session

status=0
"$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$work/standin.log" ]; then
  echo "--- stand-in log (last lines) ---" >&2
  tail -n 40 "$work/standin.log" >&2
fi
exit $status
