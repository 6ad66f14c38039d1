#!/usr/bin/env bash
# Builds the Lola-2 hardware description compiler from a fresh translation of its Oberon sources
# as DIR/lola, run as "lola SOURCE.Lola OUT.v": it compiles SOURCE and writes its Verilog to OUT,
# with the compiler's log on standard output.
#
# The sources (../shared/corpus/lola2, or LOLA_SOURCES) are mended in a temporary copy: LSV.Mod
# has "nofgen: INTEGER;;", LSC.Mod reads "y.siz" for "y.size" and uses a w that Statement does not
# declare, and the body of LSC never sets the procedure variables factor, expression and Unit,
# which the Oberon system's loader does not do either; the copy sets them to factor0,
# expression0 and Unit0 first. A module Lola of our own runs LSC.Compile and, when it succeeds,
# LSV.List, as a user of the Oberon system would run the two commands.
#
# TARNWICK_CLI names tarnwick-cli (default: build/cli/tarnwick-cli, built when missing); CXX the
# C++ compiler (default g++); LOLA_CXXFLAGS its options (default -O1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -ne 1 ]; then
    echo "usage: scripts/build-lola.sh DIR" >&2
    exit 2
fi
mkdir -p "$1"
out="$(cd "$1" && pwd)"
sources="${LOLA_SOURCES:-$root/../shared/corpus/lola2}"
cli="${TARNWICK_CLI:-$root/build/cli/tarnwick-cli}"
cxx="${CXX:-g++}"
read -r -a flags <<< "${LOLA_CXXFLAGS:--O1}"
if [ ! -x "$cli" ]; then
    "$root/scripts/build.sh" "$root/build" >/dev/null
fi
for f in LSB LSC LSP LSS LSV; do
    if [ ! -f "$sources/$f.Mod" ]; then
        echo "build-lola: $sources/$f.Mod is missing" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cp "$sources"/LS?.Mod "$work/src/"
sed -i 's/nofgen: INTEGER;;/nofgen: INTEGER;/' "$work/src/LSV.Mod"
sed -i 's/x\.size := y\.siz$/x.size := y.size/' "$work/src/LSC.Mod"
sed -i 's/VAR x, y, z, apar, npar: LSB.Item;/VAR x, y, z, w, apar, npar: LSB.Item;/' "$work/src/LSC.Mod"
sed -i 's/^BEGIN Texts.OpenWriter(W);$/BEGIN factor := factor0; expression := expression0; Unit := Unit0; Texts.OpenWriter(W);/' "$work/src/LSC.Mod"
for mended in "nofgen: INTEGER;$" "x.size := y.size$" "VAR x, y, z, w, apar" "factor := factor0"; do
    if ! grep -q "$mended" "$work/src/LSV.Mod" "$work/src/LSC.Mod"; then
        echo "build-lola: the sources are not the ones this script mends ($mended)" >&2
        exit 1
    fi
done
cat > "$work/src/Lola.Mod" <<'MOD'
MODULE Lola; (* lola SOURCE OUT: LSC.Compile SOURCE, then LSV.List OUT *)
  IMPORT Texts, Oberon, LSS, LSC, LSV;
  VAR S: Texts.Scanner;
BEGIN
  LSC.Compile;
  IF ~LSS.error THEN
    Texts.OpenScanner(S, Oberon.Par.text, Oberon.Par.pos); Texts.Scan(S);
    Oberon.Par.pos := Texts.Pos(S);
    LSV.List
  END
END Lola.
MOD

"$cli" translate --runtime --main Lola --out "$work/out" "$work/src" > "$work/translate.log" || {
    grep -v '^INF: ' "$work/translate.log" >&2
    exit 1
}
"$cxx" -std=c++17 "${flags[@]}" -I "$work/out" -o "$out/lola" "$work/out/main.cpp" "$work/out"/Tamsic/*.cpp
