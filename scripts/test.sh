#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once as built for use, once more with
# AddressSanitizer and LeakSanitizer, which fail a test on any memory error or leak; then fuzzes
# every stage briefly, failing on any crash, hang or leak.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"

# Warnings fail the build here, not for a user whose newer compiler warns anew.
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_WERROR=ON
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)")

"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON -DTARNWICK_WERROR=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$(nproc)")

"$root/fuzz/run.sh" -t 30 -j 1 -b "$root/build-fuzz-ci"
