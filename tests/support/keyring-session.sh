# Sourced by the test wrappers that need a keychain: start_keyring_session
# starts a session D-Bus of its own with an unlocked gnome-keyring (Secret
# Service) on it, keeping its files and sockets under "$work", adds its
# processes to "pids" for the caller's clean-up, and waits (with the caller's
# wait_for) until the secrets service has an owner.
start_keyring_session() {
  export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  local bus
  bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
  DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
  export DBUS_SESSION_BUS_ADDRESS
  pids+=("$(echo "$bus" | sed -n 2p)")
  head -c 24 /dev/urandom | base64 >"$work/keyring-password"
  gnome-keyring-daemon --foreground --unlock --components=secrets <"$work/keyring-password" \
    >"$work/keyring.log" 2>&1 &
  pids+=($!)
  if ! wait_for 100 dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.freedesktop.secrets; then
    cat "$work/keyring.log" >&2
    return 1
  fi
}
