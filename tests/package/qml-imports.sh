#!/usr/bin/env bash
# Every QML module the interface imports comes from a package that the .deb
# lists as a run-time dependency: no linker sees these, so a new import needs
# its package added to VANTREL_RUNTIME_DEPENDS in resources/packaging.cmake.
#   qml-imports.sh <folder of .qml files> "<package>;<package>;..."
set -euo pipefail
qml_src=$1
IFS=';' read -ra depends <<<"$2"
qml_dir=/usr/lib/$(gcc -print-multiarch)/qt6/qml
status=0
for module in $(sed -n 's/^import \([A-Za-z][A-Za-z0-9_.]*\).*/\1/p' "$qml_src"/*.qml | sort -u); do
  [ "$module" = Vantrel ] && continue  # built into the program
  qmldir="$qml_dir/${module//.//}/qmldir"
  if [ ! -f "$qmldir" ]; then
    echo "QML module $module is not installed here (scripts/setup.sh)"; status=1; continue
  fi
  owner=$(dpkg -S "$qmldir" | cut -d: -f1)
  if [[ " ${depends[*]} " != *" $owner "* ]]; then
    echo "QML module $module comes from $owner, which resources/packaging.cmake does not list"; status=1
  fi
done
exit $status
