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

# Location and animation files as users write them.
mkdir -p "$out/fuzz_location" "$out/fuzz_animation"
cat >"$out/fuzz_location/seahorse.toml" <<'TOML'
formula = "Mandelbrot"
p = -0.743643887037151
q = 0.131825904205330
zoom = 20000.0
iter = 1000
x = 1.0
palette = "palettes/lava.map"
TOML
cat >"$out/fuzz_location/odd-forms.toml" <<'TOML'
# numbers in every form TOML allows
formula = 2
p = -1_000.5e-3 # a comment
q = +0.0
zoom = 1E10
iter = 1_000
x = 2.5
square = true
palette = [[0, 4, 8], [252, 252, 252]]
TOML
printf 'formula = "mandelbrot cos"\r\np = 1.5\r\n' >"$out/fuzz_location/crlf.toml"
cat >"$out/fuzz_animation/zoom.toml" <<'TOML'
formula = "Mandelbrot"
palette = "palettes/lava.map"
frames = 250
[start]
p = -0.743643887
q = 0.131825904
zoom = 1.0
iter = 100
[end]
p = -0.743643887
q = 0.131825904
zoom = 1e9
iter = 2000
TOML
cat >"$out/fuzz_animation/inline.toml" <<'TOML'
formula = "Mandelbrot zX"
frames = 3
square = true
start = { p = -2, q = 2, zoom = 1e-3, iter = 1, x = 0.5 }
end = { p = 2.0, q = -2.0, zoom = 1e14, iter = 1e9, x = 100 }
TOML

cp "$data/vorbelix.cfg" "$out/fuzz_config/"
sed 's/$/\r/' "$data/vorbelix.cfg" >"$out/fuzz_config/crlf.cfg"
head -n 5 "$data/vorbelix.cfg" >"$out/fuzz_config/five-palettes.cfg"

# Numbers of any depth, bare and as TOML lines.
mkdir -p "$out/fuzz_deep_numbers"
printf '%s' '-3.47526746561276033062373630384149575174620804558205601779400722784760699088264733e-26' \
    >"$out/fuzz_deep_numbers/long.txt"
printf '%s' '1e1000' >"$out/fuzz_deep_numbers/deep-zoom.txt"
printf '%s' '1_000.000_1e-2_0' >"$out/fuzz_deep_numbers/underscores.txt"
printf 'p = 0.%s  # long\nq = 1\nzoom = 1e1000\niter = 50\n' "$(printf '1%.0s' $(seq 1 150))" \
    >"$out/fuzz_deep_numbers/location.toml"
cp "$out/fuzz_deep_numbers/location.toml" "$out/fuzz_location/deep.toml"
