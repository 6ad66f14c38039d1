#!/usr/bin/env bash
# Installs, on Debian 12, whatever building and testing Tarnwick needs and is not there yet.
set -euo pipefail

# xvfb and xauth give the window a virtual display (xvfb-run) on a machine without a desktop;
# neovim is the real client that the language server is tested with; clang and its runtime
# libraries build the fuzz targets (libFuzzer, the sanitizers).
packages=(cmake g++ make qtbase5-dev qtbase5-dev-tools diffutils fonts-dejavu-core xvfb xauth neovim
          clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
