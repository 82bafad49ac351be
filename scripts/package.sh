#!/usr/bin/env bash
# Builds the Debian package from the release preset and prints its path:
#   scripts/package.sh        ->  build/release/packages/vantrel_<version>_<arch>.deb
# Install it with: sudo apt-get install ./build/release/packages/vantrel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release --target vantrel vantrel-app vantrel_docs >&2
out=$PWD/build/release/packages
rm -f "$out"/vantrel_*.deb
(cd build/release && cpack -G DEB -B "$out" >/dev/null)
ls "$out"/vantrel_*.deb
