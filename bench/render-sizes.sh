#!/usr/bin/env bash
# The time of a large vorbelix-render picture against the explorer's largest screen:
# the seahorse view of vorbelix-bench at 1024x768 (byte for byte the explorer's picture
# of that view) and at 3840x2880, 14.06 times the pixels, on every core. Each size runs
# RUNS times (default 3); the median wall time is printed, then the ratios:
#
#   size=1024x768 pixels=786432 ms=… runs=3
#   size=3840x2880 pixels=11059200 ms=… runs=3
#   pixel_ratio=14.06 time_ratio=… threads=…
#
#   bench/render-sizes.sh [VORBELIX_RENDER_EXE]   (default build-release/vorbelix-render)
# Build in Release first (bench/README.md).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
render=${1:-$repo/build-release/vorbelix-render}
[ -x "$render" ] || { echo "render-sizes.sh: $render is missing: build it first" >&2; exit 2; }
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
view=(--p -0.7436447860 --q 0.1318252536 --zoom 100000 --iter 5000 --palette "$repo/data/palettes/lava.map" --quiet)

median_ms() {
    local size=$1 times=() start end
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$render" "${view[@]}" --size "$size" -o "$work/picture.pcx" || exit 1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

small=$(median_ms 1024x768)
echo "size=1024x768 pixels=786432 ms=$small runs=$runs"
large=$(median_ms 3840x2880)
echo "size=3840x2880 pixels=11059200 ms=$large runs=$runs"
awk -v s="$small" -v l="$large" -v t="$(nproc)" 'BEGIN { printf "pixel_ratio=%.2f time_ratio=%.2f threads=%d\n", 11059200 / 786432, l / s, t }'
