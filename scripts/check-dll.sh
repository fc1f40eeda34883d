#!/usr/bin/env bash
# Checks a built plug-in DLL: its PE machine, that it imports system DLLs only, and that it
# exports the two entry points undecorated plus cairo's public functions; or, with names after
# the machine, exactly those names (the CLAP module: clap_entry).
# Usage: check-dll.sh DLL i386|x86-64 [EXPORT...]
set -euo pipefail
dll="$1" machine="$2"
shift 2
only_exports=("$@")
[[ -f $dll ]] || { echo "check-dll: $dll is missing" >&2; exit 1; }
case "$machine" in i386) triple=i686-w64-mingw32 ;; *) triple=x86_64-w64-mingw32 ;; esac
dump="$($triple-objdump -p "$dll")"
status=0
problem() { echo "check-dll: $dll: $*" >&2; status=1; }

grep -q "file format pei-$machine" <<<"$dump" || problem "is not a pei-$machine image"

# The DLLs every Windows system carries; anything else would have to ship beside the plug-in.
system='^(kernel32|user32|gdi32|comdlg32|shell32|advapi32|ole32|oleaut32|wininet|msimg32|comctl32|msvcrt|ws2_32|shlwapi|winmm)\.dll$'
imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")"
[[ -n $imports ]] || problem "lists no imports"
while read -r name; do
  [[ -z $name ]] && continue
  tr 'A-Z' 'a-z' <<<"$name" | grep -Eq "$system" || problem "imports non-system DLL $name"
done <<<"$imports"

exports="$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')"
if ((${#only_exports[@]} > 0)); then
  wanted="$(printf '%s\n' "${only_exports[@]}" | sort)"
  [[ "$(sort <<<"$exports")" == "$wanted" ]] || problem "exports $(tr '\n' ' ' <<<"$exports")instead of only ${only_exports[*]}"
  ((status == 0)) && echo "   $(basename "$dll"): pei-$machine; imports $(tr '\n' ' ' <<<"$imports"); exports ${only_exports[*]} only"
  exit $status
fi
for name in VSTPluginMain main cairo_create cairo_image_surface_create cairo_destroy; do
  grep -qx "$name" <<<"$exports" || problem "does not export $name"
done
# Only the entry points and cairo's functions leave the module.
extra="$(grep -Evx 'VSTPluginMain|main|cairo_[A-Za-z0-9_]+' <<<"$exports" || true)"
[[ -z $extra ]] || problem "exports more than intended: $(tr '\n' ' ' <<<"$extra")"

if ((status == 0)); then
  echo "   $(basename "$dll"): pei-$machine; imports $(tr '\n' ' ' <<<"$imports");" \
       "exports VSTPluginMain, main and $(grep -c '^cairo_' <<<"$exports") cairo functions"
fi
exit $status
