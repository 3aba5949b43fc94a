#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any is missing.
# Usage: scripts/install-deps.sh [extra-package ...]
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config
  clang-format git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libacl1-dev libattr1-dev
  dosfstools fusefat exfatprogs exfat-fuse libfuse3-dev
  libgtest-dev libgmock-dev
  libuchardet-dev
  fonts-dejavu-core fontconfig
  fonts-wine fonts-liberation
  python3 time dos2unix
  desktop-file-utils appstream file man-db dpkg-dev lintian
  "$@"
)

# One query for all: the packages that are installed, by name.
installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null |
  awk '$1 == "ii" { print $2 }' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Passed through env: sudo does not hand on the caller's environment.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
