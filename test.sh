#!/usr/bin/env bash
# Sets up, checks the layout of the C++ files, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through CTest; then runs the render
# program's tests in a plain build, and builds the threaded parts (engine, animation,
# render and deep tests, the worker pool's among them) with ThreadSanitizer and runs
# those. Needs no display.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
vorbelix_setup "${VORBELIX_BUILD_PACKAGES[@]}" "${VORBELIX_TEST_PACKAGES[@]}"

# The layout of .clang-format, in every C++ file of the tree.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORBELIX_SANITIZE=ON >/dev/null
cmake --build build/sanitize
(cd build/sanitize && ctest --output-on-failure -j "$(nproc)")

# The render program's tests once more in a plain build: a checker's build cannot run
# in the small address spaces where running short of memory is tried.
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/plain --target render_tests
(cd build/plain && ctest --output-on-failure -j "$(nproc)" -L '^render$')

# A ThreadSanitizer report ends the test program with a failing status.
threaded=(engine anim render deep)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORBELIX_TSAN=ON >/dev/null
cmake --build build/tsan --target "${threaded[@]/%/_tests}"
cd build/tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j "$(nproc)" -L "^($(IFS='|'; echo "${threaded[*]}"))\$"
