#!/usr/bin/env bash
# Runs a command on a private headless desktop: an X server (Xvfb), a session
# D-Bus of its own, a notification daemon (dunst) that appends every
# notification it shows to $VANTREL_NOTIFY_LOG, and a system tray (trayer).
# Everything started here is stopped again when the command ends.
#   tests/host/desktop-env.sh <command> [args...]
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-desktop.XXXXXX")
pids=()
cleanup() {
  local status=$?
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT INT TERM

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1; shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries-1))
    if [ "$tries" -le 0 ]; then echo "desktop-env: gave up waiting for: $*" >&2; return 1; fi
    sleep 0.1
  done
}

# X server on the first free display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 100 test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
wait_for 100 xdpyinfo

# A session bus that belongs to this desktop only.
bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
pids+=("$(echo "$bus" | sed -n 2p)")

# The notification daemon, with a rule that logs each notification.
export VANTREL_NOTIFY_LOG="$work/notifications.log"
: >"$VANTREL_NOTIFY_LOG"
cat >"$work/log-notification.sh" <<SCRIPT
#!/bin/sh
# dunst passes: appname summary body icon urgency
printf '%s\t%s\t%s\n' "\$1" "\$2" "\$3" >>"$VANTREL_NOTIFY_LOG"
SCRIPT
chmod +x "$work/log-notification.sh"
cat >"$work/dunstrc" <<CONFIG
[global]
    monitor = 0
    follow = none
[log-every-notification]
    summary = "*"
    script = $work/log-notification.sh
CONFIG
dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
pids+=($!)
wait_for 100 dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetNameOwner string:org.freedesktop.Notifications

# The tray: owns the _NET_SYSTEM_TRAY selection once its window is up.
trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  --transparent false --tint 0x202020 >"$work/trayer.log" 2>&1 &
pids+=($!)
wait_for 100 xdotool search --class trayer

export QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND || true
"$@"
