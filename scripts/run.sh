#!/usr/bin/env bash
# Sets up, builds and starts Vantrel.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release
./build/release/src/cli/vantrel --register-desktop >/dev/null 2>&1 || true
exec ./build/release/src/host/vantrel-app "$@"
