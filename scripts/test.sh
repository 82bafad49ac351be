#!/usr/bin/env bash
# Sets up, checks the format, builds, runs clang-tidy and every test
# headlessly: the unit and in-process QML tests, the cloud tests (a stand-in
# of the hosted back end over a private PostgreSQL), then the desktop
# integration tests (Xvfb, tray, notification daemon), then the Debian package
# (built, installed, tried and removed); then the C++ suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer (cloud_backend is Python
# only: not run twice).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# Every tracked C++ file as .clang-format writes it: fails within seconds,
# before the long build.
./scripts/lint.sh format
export QT_QPA_PLATFORM=offscreen

./scripts/build.sh ci
# clang-tidy over our own sources, once, from the ci build's compile commands
# (which also has the generated headers the tests include); not repeated in
# the sanitizer round.
./scripts/lint.sh ci
ctest --preset ci -LE 'desktop|cloud'
ctest --preset ci -L cloud
ctest --preset ci -L desktop
# The .deb from the release preset, installed and tried as a user would.
if [ "${VANTREL_SKIP_PACKAGE:-0}" != 1 ]; then
  tests/package/check-package.sh
fi

if [ "${VANTREL_SKIP_ASAN:-0}" != 1 ]; then
  ./scripts/build.sh asan
  ctest --preset asan -LE 'desktop|cloud'
  ctest --preset asan -L cloud -E '^cloud_backend$'
  ctest --preset asan -L desktop
fi
