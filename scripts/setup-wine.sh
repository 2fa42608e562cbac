#!/usr/bin/env bash
# Installs Wine with its 32-bit part (Debian's wine and wine32, the i386 architecture added) for
# running the Windows modules, where this machine's kernel runs 32-bit programs. Where it cannot,
# it installs nothing, prints "not installed: REASON" and exits 77 (scripts/differential.sh then
# reports its Windows run as not run). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! why=$(scripts/can-run-32bit.sh); then
  echo "wine: not installed: $why"
  exit 77
fi
if command -v wine >/dev/null && dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  exit 0
fi
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing Wine (32-bit)"
"${sudo_cmd[@]}" dpkg --add-architecture i386
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends wine wine32:i386
