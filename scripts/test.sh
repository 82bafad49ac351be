#!/usr/bin/env bash
# Sets up, builds and runs every test headlessly: the unit and in-process QML
# tests, then the desktop integration tests (Xvfb, tray, notification daemon).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh ci
export QT_QPA_PLATFORM=offscreen
ctest --preset ci -LE desktop
ctest --preset ci -L desktop
