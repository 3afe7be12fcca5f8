#!/usr/bin/env bash
# The code keeps one format (.clang-format) and passes the static checks of
# .clang-tidy. Prints what differs or is found and exits 1; exits 0 when
# the tree is clean. clang-tidy reads the compile commands of BUILD_DIR
# (made by the build) and checks the core and the command line; window code
# is left to the compiler's warnings, as its Qt headers make the run slow.
# usage: scripts/check-style.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
cd "$here"
status=0

mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'fuzz/*.cpp' 'fuzz/*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "Files above differ from .clang-format: run clang-format -i on them." >&2
  status=1
fi

if [ ! -f "$build/compile_commands.json" ]; then
  echo "No $build/compile_commands.json: build first." >&2
  exit 1
fi
mapfile -t core < <(git ls-files 'src/*.cpp' | grep -v '/ui/' | grep -v '^src/app/')
jobs=$(nproc 2>/dev/null || echo 2)
if ! printf '%s\n' "${core[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null; then
  echo "clang-tidy found the problems above." >&2
  status=1
fi
exit "$status"
