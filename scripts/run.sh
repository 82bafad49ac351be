#!/usr/bin/env bash
# Sets up, builds and starts Vantrel.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# Only the two programs: the tests and benchmarks are built by scripts/test.sh.
./scripts/build.sh release --target vantrel-app vantrel
./build/release/src/cli/vantrel --register-desktop >/dev/null 2>&1 || true
exec ./build/release/src/host/vantrel-app "$@"
