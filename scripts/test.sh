#!/usr/bin/env bash
# Sets up, checks the format, builds, runs clang-tidy and every test
# headlessly: the unit and in-process QML tests, the cloud tests (a stand-in
# of the hosted back end over a private PostgreSQL), the desktop integration
# tests (Xvfb, tray, notification daemon), then the Debian package (built,
# installed, tried and removed); then the unit and cloud labels again under
# AddressSanitizer and UndefinedBehaviorSanitizer (cloud_backend is Python
# only: not run twice).
#
# The tests spend much of their time waiting (for windows, servers, timers),
# so the CPU-bound work that does not depend on them runs beside them at the
# lowest priority: clang-tidy and the sanitizer build. Each step's wall-clock time is printed at the end.
#   VANTREL_SKIP_PACKAGE=1  no package check
#   VANTREL_SKIP_ASAN=1     no sanitizer round
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "${1:-}" = --side ]; then
  side=$2
  side_step() {
    local name=$1 t0=$SECONDS rc=0
    shift
    nice -n 19 "$@" >"$side/$name.log" 2>&1 || rc=$?
    echo "$rc $((SECONDS - t0))" >"$side/$name.done"
  }
  [ "$3" = 1 ] || side_step asan-build ./scripts/build.sh asan
  side_step clang-tidy ./scripts/lint.sh ci
  exit 0
fi

declare -a timings=()
step_start=0
begin() { step_start=$SECONDS; echo "== $1"; }
done_step() { timings+=("$(printf '%-44s %5d s' "$1" $((SECONDS - step_start)))"); }

run_start=$SECONDS
begin setup; ./scripts/setup.sh; done_step "setup"
# Every tracked C++ file as .clang-format writes it: fails within seconds,
# before the long build.
begin format; ./scripts/lint.sh format; done_step "format check"
export QT_QPA_PLATFORM=offscreen

begin "ci build"; ./scripts/build.sh ci; done_step "ci build"

skip_package=${VANTREL_SKIP_PACKAGE:-0}
skip_asan=${VANTREL_SKIP_ASAN:-0}

# Beside the tests, one after the other, niced: the sanitizer build, then
# clang-tidy over our own sources (from the ci build's compile commands, which
# also has the generated headers the tests include), which goes on while the
# sanitizer round runs. Each
# writes its log and then its exit code and time to build/side/<name>.
side=$root/build/side
rm -rf "$side"
mkdir -p "$side"
(
  # A process group of its own, so a failing run stops it whole.
  exec setsid "$root/scripts/test.sh" --side "$side" "$skip_asan"
) &
side_pid=$!
trap 'kill -- -$side_pid 2>/dev/null || true' EXIT

# Waits for a side step and fails the run, with its log, when it failed.
side_result() {
  local name=$1
  while [ ! -f "$side/$name.done" ]; do
    if ! kill -0 $side_pid 2>/dev/null && [ ! -f "$side/$name.done" ]; then
      echo "side step $name did not finish" >&2
      exit 1
    fi
    sleep 2
  done
  local rc secs
  read -r rc secs <"$side/$name.done"
  timings+=("$(printf '%-44s %5d s' "$name (beside the tests)" "$secs")")
  if [ "$rc" != 0 ]; then
    cat "$side/$name.log" >&2
    echo "$name failed (exit $rc)" >&2
    exit 1
  fi
}

# Unit and cloud tests two at a time, then the desktop tests, which run alone.
begin "ci tests"
ctest --preset ci -LE desktop
done_step "ci tests: unit and cloud"
begin "desktop tests"
ctest --preset ci -L desktop
done_step "ci tests: desktop"

# The .deb, installed and tried as a user would. The ci build's programs are
# the release preset's code (the same optimisation; warnings as errors change
# no code; the debug information it leaves out is stripped from the package
# anyway; the control socket is only in the desktop tests' copy of
# vantrel-app), so the package is made from it rather than from a second build.
if [ "$skip_package" != 1 ]; then
  begin "package check"
  rm -rf build/ci/packages
  (cd build/ci && cpack -G DEB -B "$root/build/ci/packages" >/dev/null)
  tests/package/check-package.sh build/ci/packages/vantrel_*.deb
  done_step "package check"
fi

if [ "$skip_asan" != 1 ]; then
  begin "waiting for the sanitizer build"; side_result asan-build; done_step "waiting for the sanitizer build"
  begin "sanitizer tests"
  ctest --preset asan -LE desktop -E '^cloud_backend$'
  done_step "sanitizer tests: unit and cloud"
fi
begin "waiting for clang-tidy"; side_result clang-tidy; done_step "waiting for clang-tidy"
wait $side_pid || true
trap - EXIT

echo "== time per step"
printf '%s\n' "${timings[@]}"
printf '%-44s %5d s\n' "total" $((SECONDS - run_start))
