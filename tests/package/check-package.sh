#!/usr/bin/env bash
# Checks the Debian package as a user meets it: builds it (scripts/package.sh),
# runs lintian, installs it with apt-get, validates the menu entry and the
# AppStream metainfo, runs both programs from PATH outside the source tree
# (the desktop program on a headless desktop, where it must show its main
# window with no QML or plugin error and take a korvel:// address through its
# menu entry), and removes the package again, which must leave the user's data
# alone. Installs with sudo when not run as root; leaves the package
# uninstalled.
#   tests/package/check-package.sh [path/to/vantrel_*.deb]
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD

say() { echo "check-package: $*"; }
die() { echo "check-package: FAIL: $*" >&2; exit 1; }

# Inside the headless desktop (tests/host/desktop-env.sh): start the installed
# program, wait for its window, look at what it loaded and printed, hand it a
# korvel:// address through the menu entry, and stop it.
if [ "${1:-}" = --inside-desktop ]; then
  log=$2
  closure=$3
  /usr/bin/vantrel-app >"$log" 2>&1 &
  app=$!
  trap 'kill $app 2>/dev/null || true; wait $app 2>/dev/null || true' EXIT
  if ! timeout 60 xdotool search --sync --onlyvisible --name '^Vantrel$' >/dev/null; then
    cat "$log" >&2
    die "the installed vantrel-app showed no main window"
  fi
  kill -0 $app 2>/dev/null || die "vantrel-app ended after showing its window"

  # Every shared object the running program mapped (Qt plugins and QML
  # modules included) belongs to a package that installing vantrel pulls in.
  # dpkg may know a library by its path before the merge of /lib into /usr.
  libs=$(grep -o '/[^ ]*\.so[^ ]*$' "/proc/$app/maps" | sort -u)
  dpkg -S $libs $(echo "$libs" | sed -n 's|^/usr/lib/|/lib/|p') 2>/dev/null \
    | sed 's/^\([^:]*\):[^ ]* \(.*\)$/\1 \2/' >"$log.owners" || true
  # Qt's X11 plugin tries libXcursor (and with it libXrender) for the
  # desktop's cursor theme, and draws its own cursors without them.
  optional="libxcursor1 libxrender1"
  stray=()
  for lib in $libs; do
    owner=$(awk -v a="$lib" -v b="${lib#/usr}" '$2 == a || $2 == b { print $1; exit }' "$log.owners")
    if [ -z "$owner" ]; then
      stray+=("$lib (no package)")
    elif ! grep -qx "$owner" "$closure" && [[ " $optional " != *" $owner "* ]]; then
      stray+=("$lib ($owner)")
    fi
  done
  [ ${#stray[@]} -eq 0 ] || die "vantrel-app loaded what vantrel does not depend on: ${stray[*]}"

  # A browser's sign-in callback: xdg-open runs the menu entry's Exec line
  # and waits for it, so it returns only once that copy has handed the
  # address to the running one and ended.
  timeout 30 xdg-open 'korvel://auth-callback#state=package-check' || die "xdg-open korvel:// failed"
  for _ in $(seq 100); do
    grep -q 'Took 1 korvel address' "$log" && break
    sleep 0.1
  done
  grep -q 'Took 1 korvel address' "$log" || die "the running vantrel-app did not receive the korvel:// address"
  kill -0 $app 2>/dev/null || die "vantrel-app ended after the hand-over"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }

if [ $# -ge 1 ]; then
  deb=$(realpath "$1")
else
  deb=$(./scripts/package.sh | tail -n1)
fi
say "package $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

work=$(mktemp -d /tmp/vantrel-package.XXXXXX)
cleanup() {
  local status=$?
  dpkg-query -W vantrel >/dev/null 2>&1 && apt purge vantrel >/dev/null 2>&1
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT INT TERM

say "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian.txt"

# A user who starts from nothing: no earlier copy, and a home of their own.
if dpkg-query -W vantrel >/dev/null 2>&1; then apt purge vantrel >/dev/null; fi
say "apt-get install"
apt install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; die "apt-get install failed"; }

# Every package installing vantrel brings along, vantrel's own Depends first.
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances vantrel | grep -v '^ ' | grep -v '^<' | sed 's/:.*//' | sort -u >"$work/closure"

say "every QML module the interface imports comes with the package"
tests/package/qml-imports.sh src/ui/qml \
  "$(dpkg-query -W -f='${Depends}' vantrel | sed 's/ ([^)]*)//g; s/, /;/g')" || die "QML modules missing"

say "menu entry, metainfo, manual pages, completion, icons"
desktop-file-validate /usr/share/applications/com.vantrel.app.desktop
grep -qx 'MimeType=x-scheme-handler/korvel;' /usr/share/applications/com.vantrel.app.desktop \
  || die "the menu entry does not handle korvel://"
grep -q '^Exec=vantrel-app %u$' /usr/share/applications/com.vantrel.app.desktop \
  || die "the menu entry does not pass the address to vantrel-app"
appstreamcli validate --no-net --no-color /usr/share/metainfo/com.vantrel.app.metainfo.xml
for page in vantrel vantrel-app; do
  man -w "$page" >/dev/null || die "no manual page $page(1)"
done
test -f /usr/share/bash-completion/completions/vantrel || die "no bash completion"
test -f /usr/share/icons/hicolor/scalable/apps/com.vantrel.app.svg || die "no scalable icon"
test -f /usr/share/icons/hicolor/48x48/apps/com.vantrel.app.png || die "no 48x48 icon"

# Everything below runs outside the source tree, as a user with a fresh home.
mkdir -p "$work/home"
cd "$work"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
unset VANTREL_HOME XDG_DATA_DIRS XDG_CONFIG_DIRS XDG_CURRENT_DESKTOP || true

say "vantrel --version from PATH"
[ "$(command -v vantrel)" = /usr/bin/vantrel ] || die "vantrel is not on PATH from the package"
version=$(vantrel --version) || die "vantrel --version failed"
echo "$version"
number=${version#vantrel }
grep -q "<release version=\"$number\"" /usr/share/metainfo/com.vantrel.app.metainfo.xml \
  || die "the metainfo has no release $number"
zcat /usr/share/doc/vantrel/changelog.gz | head -n1 | grep -qF "vantrel ($number)" \
  || die "the changelog's newest entry is not $number"

say "completion names the commands and the lists"
completions=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  source /usr/share/bash-completion/completions/vantrel
  complete_line() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
                    COMPREPLY=(); _vantrel vantrel "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"; echo "${COMPREPLY[*]}"; }
  vantrel list inbox >/dev/null
  complete_line vantrel li
  complete_line vantrel list ""
  complete_line vantrel done ""')
echo "$completions"
echo "$completions" | sed -n 1p | grep -qx 'list lists' || die "completion of commands"
echo "$completions" | sed -n 2p | grep -q 'tag:' || die "completion of list names"
[ -n "$(echo "$completions" | sed -n 3p)" ] || die "completion of task ids"

say "xdg-mime names the menu entry for korvel://"
handler=$(xdg-mime query default x-scheme-handler/korvel)
[ "$handler" = com.vantrel.app.desktop ] || die "xdg-mime names \"$handler\" for korvel://"

say "vantrel-app on a headless desktop"
"$source_dir/tests/host/desktop-env.sh" "$source_dir/tests/package/check-package.sh" --inside-desktop \
  "$work/app.log" "$work/closure"
cat "$work/app.log"
if grep -Ei 'qml|plugin|module|cannot load|could not|not installed|failed' "$work/app.log"; then
  die "vantrel-app reported the lines above"
fi

say "removing the package leaves the data folder alone"
data=$XDG_CONFIG_HOME/com.vantrel.app
test -f "$data/korvel.db" || die "the programs stored nothing in $data"
before=$(cd "$data" && find . -type f -exec sha256sum {} + | sort)
apt purge vantrel >/dev/null
[ "$(cd "$data" && find . -type f -exec sha256sum {} + | sort)" = "$before" ] || die "removing the package changed $data"
! command -v vantrel >/dev/null || die "vantrel is still on PATH after removal"
say "ok"
