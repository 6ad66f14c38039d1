#!/usr/bin/env bash
# Throughput of each stage of a load (scan, parse, the whole load into the code model) next to
# the cost of only reading the same files, and of whole runs of tarnwick-cli check and
# translate, on generated corpora of about a million and a hundred thousand lines; then the
# window on each corpus: start-up to a shown window, and how long a move of the source view's
# cursor takes to the filled and painted Uses panel, over the largest file.
#
#   bench/run.sh [BUILD_DIR]     (default: build, relative to the repository root)
#
# The build directory is configured as a Release build when it is not one yet. RUNS (default
# 5) sets how many times each stage runs; the fastest run counts. Run it under taskset to
# measure on fewer cores.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
case "$build" in
    /*) ;;
    *) build="$root/$build" ;;
esac
runs="${RUNS:-5}"

bench="$build/bench/tarnwick-bench"
window_bench="$build/bench/tarnwick-window-bench"
cli="$build/cli/tarnwick-cli"

build_type=""
if [ -f "$build/CMakeCache.txt" ]; then
    build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
fi
if [ "$build_type" != "Release" ]; then
    echo "configuring $build as a Release build" >&2
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tarnwick-bench tarnwick-window-bench tarnwick-cli -j"$(nproc)" >/dev/null

corpora="$("$root/bench/corpora.sh" "$build")"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

field() { # field NAME LINE: the value of NAME=... in a report line
    sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2"
}

best() { # best COMMAND...: the report line of the fastest of the runs
    local line secs best_line="" best_secs=""
    for ((i = 0; i < runs; i++)); do
        rm -rf "$out/cpp"
        line="$("$@")"
        secs="$(field seconds "$line")"
        if [ -z "$best_secs" ] || awk -v a="$secs" -v b="$best_secs" 'BEGIN { exit !(a < b) }'; then
            best_secs="$secs"
            best_line="$line"
        fi
    done
    printf '%s\n' "$best_line"
}

echo "cores: $(nproc) of $(getconf _NPROCESSORS_ONLN) (best of $runs runs)"
while read -r name corpus; do
    read_line="$(best "$bench" read "$corpus")"
    scan_line="$(best "$bench" scan "$corpus")"
    parse_line="$(best "$bench" parse "$corpus")"
    load_line="$(best "$bench" load "$corpus")"
    check_line="$(best "$bench" exec "$cli" check "$corpus")"
    translate_line="$(best "$bench" exec "$cli" translate --out "$out/cpp" "$corpus")"

    if [ "$(field lines "$read_line")" != "$(field lines "$scan_line")" ] ||
       [ "$(field bytes "$read_line")" != "$(field bytes "$scan_line")" ]; then
        echo "run.sh: read and scan saw different inputs:" >&2
        printf '  %s\n  %s\n' "$read_line" "$scan_line" >&2
        exit 1
    fi

    awk -v name="$name" -v corpus="$corpus" \
        -v files="$(field files "$scan_line")" -v bytes="$(field bytes "$scan_line")" \
        -v lines="$(field lines "$scan_line")" -v tokens="$(field tokens "$scan_line")" \
        -v errors="$(field errors "$load_line")" -v nodes="$(field nodes "$parse_line")" \
        -v modules="$(field modules "$load_line")" -v teardown="$(field teardown_seconds "$load_line")" \
        -v trees_freed="$(field teardown_seconds "$parse_line")" \
        -v rs="$(field seconds "$read_line")" -v rr="$(field peak_rss_kb "$read_line")" \
        -v ss="$(field seconds "$scan_line")" -v sr="$(field peak_rss_kb "$scan_line")" \
        -v ps="$(field seconds "$parse_line")" -v pr="$(field peak_rss_kb "$parse_line")" \
        -v ls="$(field seconds "$load_line")" -v lr="$(field peak_rss_kb "$load_line")" \
        -v cs="$(field seconds "$check_line")" -v cr="$(field peak_rss_kb "$check_line")" \
        -v ts="$(field seconds "$translate_line")" -v tr="$(field peak_rss_kb "$translate_line")" '
function row(stage, secs, rss) {
    printf "%-10s %10.4f %10.1f %12.0f %7.1f MB\n", stage, secs, bytes / 1e6 / secs, lines / secs, rss / 1024
}
BEGIN {
    printf "\ncorpus %s  %s\n", name, corpus
    printf "       %d files, %d lines, %.1f MB, %d tokens, %d tree nodes, %d modules with stubs\n", \
        files, lines, bytes / 1e6, tokens, nodes, modules
    printf "       %d diagnostics of the load\n", errors
    printf "%-10s %10s %10s %12s %10s\n", "stage", "seconds", "MB/s", "lines/s", "peak RSS"
    row("read", rs, rr)
    row("scan", ss, sr)
    row("parse", ps, pr)
    row("load", ls, lr)
    row("check", cs, cr)
    row("translate", ts, tr)
    printf "scan/read %.1f  parse/scan %.2f  load/parse %.2f  check/load %.2f  translate/check %.2f\n", \
        ss / rs, ps / ss, ls / ps, cs / ls, ts / cs
    printf "%.2f M tokens/s scanned; freed after the clock stops: the trees of parse in %.4f s, the model in %.4f s\n", \
        tokens / ss / 1e6, trees_freed, teardown
}'

    # The window needs a display; without one it runs offscreen (painting is then cheaper).
    on_display=()
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || on_display=(env QT_QPA_PLATFORM=offscreen)
    largest="$(find -H "$corpus" -type f \( -name '*.Mod' -o -name '*.obn' \) -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2)"
    start_line="$("${on_display[@]}" "$window_bench" start "$corpus" 2>/dev/null)"
    follow_line="$("${on_display[@]}" "$window_bench" follow "$largest" "$corpus" 2>/dev/null)"
    printf 'window     start-up to a shown window %s s (the load alone %s s)\n' \
        "$(field seconds "$start_line")" "$(field seconds "$load_line")"
    printf '           cursor move to the filled Uses panel in %s (%s lines, %s moves): median %s ms, 90%% %s ms, max %s ms\n' \
        "$(basename "$largest")" "$(field lines "$follow_line")" "$(field moves "$follow_line")" \
        "$(field median_ms "$follow_line")" "$(field p90_ms "$follow_line")" "$(field max_ms "$follow_line")"
done <<<"$corpora"
