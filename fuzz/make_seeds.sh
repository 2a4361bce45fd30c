#!/usr/bin/env bash
# Fills OUT/<target>/ with the seed inputs: the generated ones (make_fuzz_seeds, built by
# this folder's CMake project) and copies of the palettes and configuration we ship.
# Usage: make_seeds.sh MAKE_FUZZ_SEEDS OUT
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 MAKE_FUZZ_SEEDS OUT" >&2
    exit 2
fi
maker=$1
out=$2
data="$(cd "$(dirname "$0")/.." && pwd)/data"

rm -rf "$out"
mkdir -p "$out/fuzz_palette" "$out/fuzz_config"
"$maker" "$out"

for name in lava ice rainbow; do
    cp "$data/palettes/$name.map" "$out/fuzz_palette/"
done
# A short file repeats its last line; a file with CR LF line ends.
head -n 3 "$data/palettes/lava.map" >"$out/fuzz_palette/short.map"
sed 's/$/\r/' "$data/palettes/ice.map" | head -n 20 >"$out/fuzz_palette/crlf.map"

cp "$data/vorbelix.cfg" "$out/fuzz_config/"
sed 's/$/\r/' "$data/vorbelix.cfg" >"$out/fuzz_config/crlf.cfg"
head -n 5 "$data/vorbelix.cfg" >"$out/fuzz_config/five-palettes.cfg"
