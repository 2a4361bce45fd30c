#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test through CTest. Needs no display.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
vorbelix_setup "${VORBELIX_BUILD_PACKAGES[@]}" "${VORBELIX_TEST_PACKAGES[@]}"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORBELIX_SANITIZE=ON >/dev/null
cmake --build build/sanitize
cd build/sanitize
ctest --output-on-failure -j "$(nproc)"
