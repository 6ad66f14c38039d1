#!/usr/bin/env bash
# Fuzzes the core. Builds the libFuzzer targets with clang into BUILD (default build-fuzz) and
# runs each target for SECONDS on WORKERS processes, seeded from examples/ and, when present,
# ../shared/corpus. The corpus a target finds grows in BUILD/corpus/TARGET from run to run. An
# input that crashes, hangs, leaks or runs out of memory ends the run with status 1 and is
# saved in BUILD/crashes/TARGET: mend the fault and keep the input in fuzz/regressions/TARGET.
#
#   fuzz/run.sh [-t SECONDS] [-j WORKERS] [-b BUILD] [TARGET...]
#
# Defaults: 600 seconds per target, one worker per core, every target. CI runs a short smoke
# run with one worker (-t 30 -j 1): a single fuzzer runs every seed itself first, so that a seed
# that hangs fails the run; in fork mode the first pass over the seeds would skip it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=600
workers="$(nproc)"
build="$root/build-fuzz"
while getopts "t:j:b:" opt; do
    case "$opt" in
        t) seconds="$OPTARG" ;;
        j) workers="$OPTARG" ;;
        b) build="$OPTARG" ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lexer parser load highlight)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNWICK_FUZZ=ON -DTARNWICK_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz-}" >/dev/null

# Seeds are copies outside the repository: single sources for every target, and for the load
# target also each directory's small sources joined into inputs of several files.
sources() {
    find "$root/examples" "$root/../shared/corpus" \( -iname '*.mod' -o -iname '*.obn' \) \
        -type f -size -64k 2>/dev/null | sort
}
# Each run makes its own, so that runs of different targets may go on side by side.
seeds="$build/seeds.$$"
trap 'rm -rf "$seeds"' EXIT
make_seeds() {
    local dir="$seeds" n=0 f group
    mkdir -p "$dir/single" "$dir/joined"
    while IFS= read -r f; do
        n=$((n + 1))
        cp "$f" "$dir/single/$n.Mod"
    done < <(sources)
    while IFS= read -r group; do
        n=$((n + 1))
        find "$group" -maxdepth 1 \( -iname '*.mod' -o -iname '*.obn' \) -type f -size -3k | sort | head -4 \
            | while IFS= read -r f; do cat "$f"; printf '\n=====\n'; done > "$dir/joined/$n.Mod"
    done < <(sources | xargs -d '\n' -n1 dirname | sort -u)
}
make_seeds

max_len() {
    case "$1" in load) echo 8192 ;; *) echo 4096 ;; esac
}

status=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    crashes="$build/crashes/$t"
    work="$build/work/$t"
    log="$build/fuzz-$t.log"
    mkdir -p "$corpus" "$crashes" "$work"
    inputs=("$seeds/single")
    [ "$t" = load ] && inputs+=("$seeds/joined")
    flags=(-dict="$root/fuzz/oberon.dict" -max_len="$(max_len "$t")" -timeout=20 -rss_limit_mb=2048
           -max_total_time="$seconds" -artifact_prefix="$crashes/" -print_final_stats=1)
    # In fork mode libFuzzer would pass over hangs and memory exhaustion unless told not to.
    [ "$workers" -gt 1 ] && flags+=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
    echo "fuzzing $t for ${seconds}s on $workers worker(s)"
    if ! (cd "$work" && QT_QPA_PLATFORM=minimal "$build/fuzz/fuzz-$t" "${flags[@]}" "$corpus" "${inputs[@]}") \
            >"$log" 2>&1; then
        status=1
        echo "$t FAILED; the input is in $crashes, the log in $log:"
        grep -E "ERROR|SUMMARY|fuzz check failed|Test unit written" "$log" | head -20 || true
    fi
    # the last status line: executions, coverage edges, features, corpus size
    grep -E '^#[0-9]+' "$log" | tail -1 | sed "s/^/$t: /"
done
exit $status
