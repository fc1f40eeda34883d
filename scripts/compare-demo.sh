#!/usr/bin/env bash
# Runs the demo host script through the Linux host program and through the Windows one under
# Wine, each in an empty folder of its own, and compares what they print and every file they
# write byte for byte (the module's path, which differs by platform, is the one allowance).
# Usage: compare-demo.sh LINUX_HOST LINUX_MODULE WINDOWS_HOST WINDOWS_MODULE SCRIPT
set -euo pipefail
linux_host="$1" linux_module="$2" win_host="$3" win_module="$4" script="$5"
here="$(cd "$(dirname "$0")" && pwd)"
runner="$here/wine-run.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() { # name host module [wine runner]
  local dir="$work/$1"
  mkdir -p "$dir/build"
  (cd "$dir" && ${4:+"$4"} "$2" "$3" "$script" >"$work/$1.out" 2>"$work/$1.err") ||
    { echo "compare-demo: the $1 run failed:" >&2; cat "$work/$1.err" >&2; return 1; }
  # The module's path is the one line allowed to differ.
  local escaped
  escaped="$(sed 's/[][\\/.*^$]/\\&/g' <<<"$3")"
  sed -i "s/$escaped/MODULE/g" "$work/$1.out"
}

run linux "$linux_host" "$linux_module"
run windows "$win_host" "$win_module" "$runner"

status=0
cmp -s "$work/linux.out" "$work/windows.out" || {
  echo "compare-demo: printed output differs (Linux < > Windows):" >&2
  diff "$work/linux.out" "$work/windows.out" | head -n 40 >&2 || true
  status=1
}
diff -r "$work/linux" "$work/windows" >&2 || { echo "compare-demo: written files differ" >&2; status=1; }
files="$(cd "$work/linux" && find . -type f | wc -l)"
if ((status == 0)); then
  echo "   demo: $(wc -l <"$work/linux.out") printed lines and $files written file(s) identical on both"
fi
exit $status
