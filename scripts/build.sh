#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh [preset] [extra cmake --build args]
#
# When ccache is installed it is used as the compiler launcher (set
# VANTREL_CCACHE=0 to build without it). Paths under the work tree are hashed
# relative to it and the build folder is left out of the hash, so several
# clones or git worktrees on one machine share one cache. CI machines have no
# ccache: what CI checks does not depend on it.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
shift || true
launcher=()
if [ "${VANTREL_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset "$preset" "${launcher[@]}" >/dev/null
cmake --build --preset "$preset" -j"${VANTREL_JOBS:-2}" "$@"
