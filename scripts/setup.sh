#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: asks apt only for what is missing, and refreshes the package
# lists only when something is.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qttest qml6-module-qtquick-dialogs qml6-module-qtqml-models
  qml6-module-qtquick-shapes qml6-module-qtqml qml6-module-qt-labs-folderlistmodel
  libqt6svg6 qt6-svg-dev qt6-qpa-plugins
  libsqlite3-dev sqlite3 libicu-dev nlohmann-json3-dev libbenchmark-dev
  libx11-dev libxcb1-dev libxcb-keysyms1-dev
  qtkeychain-qt6-dev libsecret-1-0 libical-dev radicale python3-caldav
  fonts-inter fonts-material-design-icons-iconfont fonts-noto-color-emoji
  xvfb xauth x11-utils trayer dunst xdotool dbus dbus-x11 libnotify-bin
  at-spi2-core gir1.2-atspi-2.0 python3-pyatspi
  postgresql python3-psycopg2 gnome-keyring
  clang-format clang-tidy
  dpkg-dev file lintian desktop-file-utils appstream xdg-utils man-db bash-completion
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
