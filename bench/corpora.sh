#!/usr/bin/env bash
# Makes the benchmark's corpora (renamed copies of real modules, never committed) in BUILD_DIR
# and prints one line per corpus: its name and its directory.
#
#   bench/corpora.sh BUILD_DIR
#
# BUILD_DIR must hold a built bench/tarnwick-bench. A corpus is made once and kept for later
# runs with the same settings.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
bench="$build/bench/tarnwick-bench"
shared="$root/../shared/corpus"

# Files of po2013 outside the grammar: several modules or text around them, LOOP, a string
# over two lines. Graphics.Mod is left out too, so that the modules that import it load with
# a stub.
po_exclude=(BootLoad.Mod SmallPrograms.Mod ORC.Mod EBNF.Mod Graphics.Mod Net.Mod Tools.Mod)

# corpus NAME DIR SOURCE LINES [EXCLUDED...]
corpus() {
    local name="$1" dir="$2" source="$3" lines="$4"
    shift 4
    if [ ! -d "$source" ]; then
        echo "corpora.sh: $source not found; the benchmark needs the shared corpus beside the repository" >&2
        exit 1
    fi
    # The request is kept beside the corpus, written only once generation has succeeded.
    local request="source=$(cd "$source" && pwd) lines=$lines exclude=$*"
    if [ ! -f "$dir/request" ] || [ "$(cat "$dir/request")" != "$request" ]; then
        rm -rf "$dir"
        local args=()
        for e in "$@"; do
            args+=(--exclude "$e")
        done
        "$bench" generate "$source" "$dir" "$lines" ${args[@]+"${args[@]}"} >/dev/null
        printf '%s\n' "$request" >"$dir/request"
    fi
    printf '%s %s\n' "$name" "$dir"
}

corpus po2013-1M "$build/bench-corpus" "$shared/po2013" 1000000 "${po_exclude[@]}"
corpus po2013-100k "$build/bench-corpus-100k" "$shared/po2013" 100000 "${po_exclude[@]}"
# the passing tests of an Oberon-to-C compiler: the corpus its speed is compared on
corpus obnc-100k "$build/bench-corpus-obnc" "$shared/obnc-tests/obnc/passing" 100000
