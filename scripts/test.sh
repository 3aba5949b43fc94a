#!/usr/bin/env bash
# Installs what is missing, checks the format of the C++ sources, builds everything with warnings as
# errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The C++ sources keep one format (.clang-format); a file that strays fails before anything is built.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
# Every include points down or sideways: no unit or folder includes one that includes it back.
python3 scripts/check-includes.py

build=${BUILD_DIR:-build}
# A new build folder uses Ninja, as scripts/run.sh does, so that both can share it.
CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja} cmake -S . -B "$build" -DZQV_WERROR=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
