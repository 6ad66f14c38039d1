#!/usr/bin/env bash
# Installs, on Debian 12, whatever building and testing Tarnwick needs and is not there yet.
set -euo pipefail

# xvfb and xauth give the window a virtual display (xvfb-run) on a machine without a desktop;
# neovim is the real client that the language server is tested with.
packages=(cmake g++ make qtbase5-dev qtbase5-dev-tools diffutils fonts-dejavu-core xvfb xauth neovim)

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
