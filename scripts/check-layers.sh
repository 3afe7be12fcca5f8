#!/usr/bin/env bash
# The core folders form layers: a folder includes only folders below it in
# this order (and itself). Prints each include that reaches up and exits 1;
# exits 0 when the tree keeps the order. Window code (*/ui/) is not core.
# usage: scripts/check-layers.sh [SOURCE_DIR]
set -uo pipefail
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}
layers=(common imaging info queue persist enhance print files viewer document)

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

status=0
for folder in "${layers[@]}"; do
  own=$(rank "$folder")
  for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      included=${line#*\"}
      included=${included%%/*}
      other=$(rank "$included")
      # Includes of non-core folders (ui, app, cli) from core are wrong too.
      if [ "$other" -gt "$own" ] || [ "$included" = "ui" ] || [ "$included" = "app" ] || [ "$included" = "cli" ]; then
        echo "${file#"$src"/}: includes $included/, a layer above $folder/: ${line}"
        status=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$file")
  done
done
[ "$status" -eq 0 ] && echo "core layers: ${layers[*]} (each includes only those before it)"
exit "$status"
