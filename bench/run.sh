#!/usr/bin/env bash
# Throughput of each stage of a load (scan, parse, the whole load into the code model) on a
# generated corpus of about a million lines, next to the cost of only reading the same files;
# then the window on the same corpus: start-up to a shown window, and how long a move of the
# source view's cursor takes to the filled and painted Uses panel, over the largest file.
#
#   bench/run.sh [BUILD_DIR]     (default: build, relative to the repository root)
#
# The build directory is configured as a Release build when it is not one yet. The corpus
# is made once, in BUILD_DIR/bench-corpus, and kept for later runs with the same settings.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
case "$build" in
    /*) ;;
    *) build="$root/$build" ;;
esac

source_dir="$root/../shared/corpus/po2013"
lines=1000000
# Files outside the grammar: several modules or text around them, LOOP, a string over two
# lines. Graphics.Mod is left out too, so that the modules that import it load with a stub.
exclude=(BootLoad.Mod SmallPrograms.Mod ORC.Mod EBNF.Mod Graphics.Mod Net.Mod Tools.Mod)
runs=5

corpus="$build/bench-corpus"
bench="$build/bench/tarnwick-bench"
window_bench="$build/bench/tarnwick-window-bench"

if [ ! -d "$source_dir" ]; then
    echo "run.sh: $source_dir not found; the benchmark needs the shared corpus beside the repository" >&2
    exit 1
fi

build_type=""
if [ -f "$build/CMakeCache.txt" ]; then
    build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
fi
if [ "$build_type" != "Release" ]; then
    echo "configuring $build as a Release build" >&2
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tarnwick-bench tarnwick-window-bench -j"$(nproc)" >/dev/null

# The request is kept beside the corpus, written only once generation has succeeded.
request="source=$(cd "$source_dir" && pwd) lines=$lines exclude=${exclude[*]}"
if [ ! -f "$corpus/request" ] || [ "$(cat "$corpus/request")" != "$request" ]; then
    rm -rf "$corpus"
    args=()
    for e in "${exclude[@]}"; do
        args+=(--exclude "$e")
    done
    "$bench" generate "$source_dir" "$corpus" "$lines" "${args[@]}" >/dev/null
    printf '%s\n' "$request" >"$corpus/request"
fi

field() { # field NAME LINE: the value of NAME=... in a report line
    sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"
}

best() { # best STAGE: the report line of the fastest of the runs
    local line secs best_line="" best_secs=""
    for ((i = 0; i < runs; i++)); do
        line="$("$bench" "$1" "$corpus")"
        secs="$(field seconds "$line")"
        if [ -z "$best_secs" ] || awk -v a="$secs" -v b="$best_secs" 'BEGIN { exit !(a < b) }'; then
            best_secs="$secs"
            best_line="$line"
        fi
    done
    printf '%s\n' "$best_line"
}

read_line="$(best read)"
scan_line="$(best scan)"
parse_line="$(best parse)"
load_line="$(best load)"

if [ "$(field lines "$read_line")" != "$(field lines "$scan_line")" ] ||
   [ "$(field bytes "$read_line")" != "$(field bytes "$scan_line")" ]; then
    echo "run.sh: read and scan saw different inputs:" >&2
    printf '  %s\n  %s\n' "$read_line" "$scan_line" >&2
    exit 1
fi

awk -v corpus="$corpus" -v runs="$runs" \
    -v files="$(field files "$scan_line")" -v bytes="$(field bytes "$scan_line")" \
    -v lines="$(field lines "$scan_line")" -v tokens="$(field tokens "$scan_line")" \
    -v errors="$(field errors "$load_line")" -v nodes="$(field nodes "$parse_line")" \
    -v modules="$(field modules "$load_line")" \
    -v rs="$(field seconds "$read_line")" -v rr="$(field peak_rss_kb "$read_line")" \
    -v ss="$(field seconds "$scan_line")" -v sr="$(field peak_rss_kb "$scan_line")" \
    -v ps="$(field seconds "$parse_line")" -v pr="$(field peak_rss_kb "$parse_line")" \
    -v ls="$(field seconds "$load_line")" -v lr="$(field peak_rss_kb "$load_line")" '
function row(name, secs, rss) {
    printf "%-6s %10.4f %10.1f %12.0f %7.1f MB\n", name, secs, bytes / 1e6 / secs, lines / secs, rss / 1024
}
BEGIN {
    printf "corpus  %s\n", corpus
    printf "        %d files, %d lines, %.1f MB, %d tokens, %d tree nodes, %d modules with stubs\n", \
        files, lines, bytes / 1e6, tokens, nodes, modules
    printf "        %d diagnostics of the load (the modules of the excluded files are stubs)\n", errors
    printf "\n%-6s %10s %10s %12s %10s   (best of %d runs)\n", "stage", "seconds", "MB/s", "lines/s", "peak RSS", runs
    row("read", rs, rr)
    row("scan", ss, sr)
    row("parse", ps, pr)
    row("load", ls, lr)
    printf "\nscan / read %.1f    parse / scan %.2f    load / parse %.2f    %.2f M tokens/s\n", \
        ss / rs, ps / ss, ls / ps, tokens / ss / 1e6
}'

# The window needs a display; without one it runs offscreen (painting is then cheaper).
on_display=()
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || on_display=(env QT_QPA_PLATFORM=offscreen)
largest="$(find "$corpus" -name '*.Mod' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2)"
start_line="$("${on_display[@]}" "$window_bench" start "$corpus" 2>/dev/null)"
follow_line="$("${on_display[@]}" "$window_bench" follow "$largest" "$corpus" 2>/dev/null)"
printf '\nwindow  start-up to a shown window %s s (the load alone %s s)\n' \
    "$(field seconds "$start_line")" "$(field seconds "$load_line")"
printf '        cursor move to the filled Uses panel in %s (%s lines, %s moves): median %s ms, 90%% %s ms, max %s ms\n' \
    "$(basename "$largest")" "$(field lines "$follow_line")" "$(field moves "$follow_line")" \
    "$(field median_ms "$follow_line")" "$(field p90_ms "$follow_line")" "$(field max_ms "$follow_line")"
