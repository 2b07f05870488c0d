#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-dev lld make pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libsparsehash-dev
  zlib1g-dev liblzma-dev nettle-dev
  libcurl4-openssl-dev libssl-dev
  libegl-dev libgles-dev libgles1 libegl-mesa0 libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra python3-fonttools
  flex bison
  libopenal-dev libsndfile1-dev libopenmpt-dev
  libenet-dev libbullet-dev
  libsdl2-dev libx11-dev libxtst-dev xvfb
  librecast-dev
  xdg-utils
  mono-runtime libmono-2.0-dev mono-mcs libmono-system4.0-cil libmono-system-security4.0-cil
)

# One query for all of them (every make target runs this script first: a query per package
# took seconds on a loaded machine). It fails when a package is unknown: that one is missing.
installed=" $(dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" 2>/dev/null |
  awk -F'\t' '$2 == "install ok installed" { printf "%s ", $1 }' || true)"
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
