#!/usr/bin/env bash
# Sets up, builds and runs every test headlessly: the unit and in-process QML
# tests, then the desktop integration tests (Xvfb, tray, notification daemon);
# then the same suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

./scripts/build.sh ci
ctest --preset ci -LE desktop
ctest --preset ci -L desktop

if [ "${VANTREL_SKIP_ASAN:-0}" != 1 ]; then
  ./scripts/build.sh asan
  ctest --preset asan -LE desktop
  ctest --preset asan -L desktop
fi
