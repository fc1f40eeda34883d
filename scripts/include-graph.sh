#!/usr/bin/env bash
# Prints which folders the files of each folder include (from -> to, with the number of
# #include lines), then checks every edge against the allowed directions below and the
# whole graph for cycles. Exits 1 on a forbidden edge or a cycle, 0 otherwise.
# Usage: scripts/include-graph.sh [source-dir]   (default: the repository holding this script)
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The folders of the tree, from the top down, and the folders each may include besides itself.
# gui/win/ counts as gui/. The lowest folders (raster/, platform/) include none of the others.
# tools/: the host programs know the plug-in only through the VST records; qmctl reads and
# writes saved states with the product's own code, so tools/ may reach down to controller/.
# tools/vst3host/ (the host's side of VST3, for hostcheck and the tests) reaches vst3/ for the
# format's ABI header vst3/Vst3Abi.h only, never the binding itself (checked below).
# standalone/: the stand-alone program is the plug-in's host, and shows the plug-in's own
# menus and port choices, so it too reaches down to controller/.
# seam/: the one format-neutral face of the controller; the format bindings vst3/, clap/ and
# lv2/ reach the controller only through it, and none of them includes another binding's
# folder (vst/ is the VST2 binding, which the seam drives as a host would).
declare -A allowed=(
  [standalone]="controller vst gui core raster"
  [tools]="controller vst vst3 gui core raster"
  [tests]="standalone tools seam vst3 clap lv2 controller vst gui core raster platform"
  [bench]="standalone tests seam vst3 clap lv2 controller vst gui core raster platform"
  [fuzz]="tools tests seam vst3 clap lv2 controller vst gui core raster platform"
  [vst3]="seam core"
  [clap]="seam core"
  [lv2]="seam core"
  [seam]="controller vst gui core raster"
  [controller]="vst gui core raster"
  [vst]="core"
  [gui]="core raster"
  [core]="raster"
  [raster]=""
  [platform]=""
)
folders="${!allowed[*]}"
folder_pattern=$(tr ' ' '|' <<<"$folders")

edges=$(
  for from in $folders; do
    [ -d "$from" ] || continue
    grep -rhoE --include='*.h' --include='*.cpp' --include='*.in' \
         "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($folder_pattern)/" "$from" |
      sed -E "s/.*[<\"]([a-z0-9_]+)\/.*/\1/" |
      { grep -vx "$from" || true; } |
      sed "s/^/$from /"
  done | sort | uniq -c | awk '{print $2, $3, $1}'
)

status=0
echo "Include graph between folders (from -> to: #include lines):"
while read -r from to count; do
  [ -n "$from" ] || continue
  verdict=""
  if ! grep -qw -- "$to" <<<"${allowed[$from]}"; then
    verdict="   <- not allowed: $from/ may include only: ${allowed[$from]:-nothing}"
    status=1
  fi
  printf '  %-10s -> %-10s %4d%s\n' "$from" "$to" "$count" "$verdict"
done <<<"$edges"

# A cycle shows as a loop in the topological sort, whatever the allowed table says.
loops=$(cut -d' ' -f1,2 <<<"$edges" | tsort 2>&1 >/dev/null || true)
if [ -n "$loops" ]; then
  echo "Cycle between folders:"
  sed 's/^/  /' <<<"$loops"
  status=1
fi

# The rule of the bindings, said on its own so that a wider table cannot lose it.
bindings="vst vst3 clap lv2"
while read -r from to count; do
  [ -n "$from" ] || continue
  if grep -qw -- "$from" <<<"$bindings" && grep -qw -- "$to" <<<"$bindings"; then
    echo "Binding $from/ includes another binding's folder $to/ ($count lines)"
    status=1
  fi
done <<<"$edges"

# tools/ knows VST3 through its ABI header only.
binding_includes=$(grep -rnE --include='*.h' --include='*.cpp' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]vst3/" tools 2>/dev/null |
  grep -v 'vst3/Vst3Abi\.h' || true)
if [ -n "$binding_includes" ]; then
  echo "tools/ includes vst3/ beyond its ABI header vst3/Vst3Abi.h:"
  sed 's/^/  /' <<<"$binding_includes"
  status=1
fi

if [ "$status" -eq 0 ]; then
  echo "No forbidden edge and no cycle."
else
  echo "FAILED: the folders must include each other in one direction only (see the table in $0)." >&2
fi
exit "$status"
