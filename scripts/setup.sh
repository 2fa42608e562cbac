#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (bookworm or later). Safe to run again: it
# installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  libcairo2-dev libpixman-1-dev libfontconfig-dev libimagequant-dev
  nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dseg fonts-liberation fonts-dejavu-core
  libsdl2-dev libx11-dev xvfb xauth
  libboost-dev
  chromium
  jq
  # The i386 guest that runs the Windows modules where Wine here cannot (scripts/windows-guest.sh).
  qemu-system-x86 debootstrap kmod cpio e2fsprogs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser test's packages (tests/browser): playwright-core from the npm registry, which drives
# Debian's Chromium and downloads no browser of its own. Without them that test is skipped.
if ! command -v npm >/dev/null 2>&1; then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends nodejs npm ||
    echo "setup: nodejs and npm could not be installed: the browser test will be skipped"
fi
browser_tests="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/browser"
if command -v npm >/dev/null 2>&1 &&
   [[ ! -f $browser_tests/node_modules/.package-lock.json ||
      $browser_tests/package-lock.json -nt $browser_tests/node_modules/.package-lock.json ]]; then
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error) ||
    echo "setup: npm ci in tests/browser failed: the browser test will be skipped"
fi
