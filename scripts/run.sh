#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window on the example project.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
exec "$root/build/ui/tarnwick" "$root/examples"
