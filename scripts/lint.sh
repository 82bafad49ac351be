#!/usr/bin/env bash
# Checks the tracked C++ files against .clang-format and the tracked sources
# against .clang-tidy: scripts/lint.sh [preset], or scripts/lint.sh format for
# the format check alone (a second). clang-tidy reads the compile
# commands of a configured preset (default ci; configured here when missing)
# and fails on any finding. Over the whole tree it takes minutes, so the test
# command runs it once, not again in the sanitizer round.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-ci}

mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
[ "$preset" = format ] && exit 0

if [ ! -f "build/$preset/compile_commands.json" ]; then
  cmake --preset "$preset" >/dev/null
fi
# Only our own translation units: not moc output or generated registrations.
run-clang-tidy -quiet -p "build/$preset" -j "${VANTREL_JOBS:-2}" \
  "^$PWD/(src|tests|bench|tools)/.*\.cpp$"
