#!/usr/bin/env bash
# Sets up, builds a release build and starts Vorbelix in a window, in the working
# folder build/run (made from data/ on first use). Arguments go to the program,
# e.g. "bash run.sh bezier".
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
vorbelix_setup "${VORBELIX_BUILD_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORBELIX_TESTS=OFF >/dev/null
cmake --build build

if [ ! -d build/run ]; then
    mkdir -p build/run
    [ -d data ] && cp -R data/. build/run/
fi
cd build/run
exec ../vorbelix "$@"
