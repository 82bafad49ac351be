#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh [preset] [extra cmake --build args]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
shift || true
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"${VANTREL_JOBS:-2}" "$@"
