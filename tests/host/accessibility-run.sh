#!/usr/bin/env bash
# Inside desktop-env.sh: starts the accessibility bus on this desktop's
# session bus, then a tree walk: tests/host/accessibility.py, or the script
# named first.
#   tests/host/accessibility-run.sh [walk.py] <vantrel-app> <vantrel>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null || true; wait $launcher 2>/dev/null || true' EXIT
script="$here/accessibility.py"
if [[ "${1:-}" == *.py ]]; then script=$1; shift; fi
exec_status=0
/usr/bin/python3 "$script" "$@" || exec_status=$?
exit $exec_status
