#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the desktop program need.
# Idempotent: runs apt-get only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-common
  libsqlite3-dev sqlite3
  libpq-dev postgresql postgresql-client
  libssl-dev libcurl4-openssl-dev zlib1g-dev
  nlohmann-json3-dev libzip-dev libxlsxwriter-dev libpugixml-dev libfreexl-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev qt6-pdf-dev qt6-charts-dev libqt6opengl6-dev
  xvfb xauth
  systemd curl
  firebird3.0-server python3-pyftpdlib python3-openssl openssl python3-openpyxl python3-xlwt
  vsftpd libcpp-httplib-dev
  poppler-utils python3-aiosmtpd fonts-liberation2 python3-pil
  qt6-translations-l10n tzdata
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # The server package must not start a system service or ask questions.
  echo "firebird3.0-server-core firebird3.0-server-core/remove_db_files boolean false" | $SUDO debconf-set-selections || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # The tests start vsftpd themselves; the system's FTP service stays off.
  if [[ " ${missing[*]} " == *" vsftpd "* ]] && command -v systemctl >/dev/null; then
    $SUDO systemctl disable --now vsftpd.service >/dev/null 2>&1 || true
  fi
fi
