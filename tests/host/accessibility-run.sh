#!/usr/bin/env bash
# Inside desktop-env.sh: starts the accessibility bus on this desktop's
# session bus, then the tree walk of tests/host/accessibility.py.
#   tests/host/accessibility-run.sh <vantrel-app> <vantrel>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null || true; wait $launcher 2>/dev/null || true' EXIT
exec_status=0
/usr/bin/python3 "$here/accessibility.py" "$@" || exec_status=$?
exit $exec_status
