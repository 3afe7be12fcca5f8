#!/usr/bin/env bash
# Installs what is missing, builds Lumora and starts it from the current
# folder (its settings live in ~/.config/lumora, its thumbnails in ~/.cache/lumora).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" --target lumora lumora-cli -j "$(nproc 2>/dev/null || echo 2)"
exec "$here/build/src/app/lumora" "$@"
