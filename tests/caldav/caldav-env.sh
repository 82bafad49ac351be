#!/usr/bin/env bash
# Runs a command against a private CalDAV server:
#   - Radicale on a free loopback port, with a plain password file and its
#     storage in a temporary folder;
#   - a session D-Bus of its own with an unlocked gnome-keyring (Secret Service).
# The command sees VANTREL_CALDAV_URL (the server's root), VANTREL_CALDAV_USER,
# VANTREL_CALDAV_PASSWORD, VANTREL_CALDAV_LOG, VANTREL_CALDAV_FAULTY_URL (the
# server behind a proxy that fails the requests VANTREL_CALDAV_FAULTS names,
# see faultproxy.py) and DBUS_SESSION_BUS_ADDRESS.
# Everything is stopped and removed when it ends.
#   tests/caldav/caldav-env.sh <command> [args...]
set -euo pipefail

python=/usr/bin/python3
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-caldav.XXXXXX")
pids=()
cleanup() {
  local status=$?
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT INT TERM

wait_for() {
  local tries=$1; shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries-1))
    if [ "$tries" -le 0 ]; then echo "caldav-env: gave up waiting for: $*" >&2; return 1; fi
    sleep 0.1
  done
}

export VANTREL_CALDAV_USER=ann
export VANTREL_CALDAV_PASSWORD="$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)"
printf '%s:%s\n' "$VANTREL_CALDAV_USER" "$VANTREL_CALDAV_PASSWORD" >"$work/users"
port=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $work/users
htpasswd_encryption = plain
[storage]
filesystem_folder = $work/collections
[rights]
type = owner_only
[logging]
level = info
CONF
"$python" -m radicale --config "$work/radicale.conf" >"$work/radicale.log" 2>&1 &
pids+=($!)
export VANTREL_CALDAV_URL="http://127.0.0.1:$port/"
export VANTREL_CALDAV_LOG="$work/radicale.log"
if ! wait_for 200 "$python" -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)"; then
  cat "$work/radicale.log" >&2; exit 1
fi

# The same server behind a proxy that fails the requests named in a file.
export VANTREL_CALDAV_FAULTS="$work/faults"
"$python" "$(dirname "$0")/faultproxy.py" "$VANTREL_CALDAV_URL" "$work/proxy-port" "$VANTREL_CALDAV_FAULTS" \
  >"$work/proxy.log" 2>&1 &
pids+=($!)
if ! wait_for 200 test -s "$work/proxy-port"; then cat "$work/proxy.log" >&2; exit 1; fi
export VANTREL_CALDAV_FAULTY_URL="http://127.0.0.1:$(cat "$work/proxy-port")/"

source "$(dirname "$0")/../support/keyring-session.sh"
start_keyring_session

status=0
"$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- radicale log (last lines) ---" >&2
  tail -n 40 "$work/radicale.log" >&2
fi
exit $status
