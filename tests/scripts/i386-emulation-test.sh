#!/usr/bin/env bash
# Guards how the Windows suite decides whether 32-bit programs are emulated: by any enabled
# binfmt_misc entry whose magic takes i386 ELF, whatever its name, and never by a disabled one,
# one for another machine or one by file-name extension. Runs i386-emulation.sh --which over
# folders laid out as the kernel shows binfmt_misc.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

i386_magic=7f454c4601010100000000000000000002000300
i386_mask=fffffffffffefe00fffffffffffffffffeffffff
amd64_magic=7f454c460201010000000000000000000200003e00
entry() { # folder name state magic mask [offset]
  {
    echo "$3"
    echo "interpreter /usr/bin/emulator-$2"
    echo "flags: F"
    echo "offset ${6:-0}"
    echo "magic $4"
    if [[ -n $5 ]]; then echo "mask $5"; fi
  } >"$1/$2"
}
check() { # case-name expected folder
  local got
  got="$(QMC_BINFMT_DIR="$3" bash "$root/scripts/i386-emulation.sh" --which)"
  if [[ $got != "$2" ]]; then
    echo "FAILED: $1: expected '$2', got '$got'" >&2
    failures=$((failures + 1))
  else
    echo "ok: $1: $got"
  fi
}
folder() { mkdir -p "$work/$1"; echo "${2:-enabled}" >"$work/$1/status"; touch "$work/$1/register"; echo "$work/$1"; }

check "binfmt_misc not mounted" native "$work/absent"

f="$(folder other-name)"
entry "$f" qemu-i386-other enabled "$i386_magic" "$i386_mask"
check "another enabled entry for i386 ELF" "emulated by qemu-i386-other (/usr/bin/emulator-qemu-i386-other)" "$f"

f="$(folder switched-off disabled)"
entry "$f" qemu-i386 enabled "$i386_magic" "$i386_mask"
check "binfmt_misc switched off" native "$f"

f="$(folder not-for-i386)"
entry "$f" qemu-i386 disabled "$i386_magic" "$i386_mask"
entry "$f" qemu-x86_64 enabled "$amd64_magic" ""
printf 'enabled\ninterpreter /usr/bin/wine\nflags: \nextension .exe\n' >"$f/wine"
check "disabled i386 entry, amd64 entry, extension entry" native "$f"

f="$(folder any-elf)"
entry "$f" elf-runner enabled 7f454c46 ""
check "an entry for every ELF, no mask" "emulated by elf-runner (/usr/bin/emulator-elf-runner)" "$f"

f="$(folder by-offset)"
entry "$f" machine-three enabled 02000300 fffffeff 16
check "an entry on the type and machine fields only (offset 16)" \
  "emulated by machine-three (/usr/bin/emulator-machine-three)" "$f"

# The suites' flag for the checks that skip themselves under the emulator follows the same answer.
source "$root/scripts/wine-common.sh"
for arch in i686 x86_64; do
  QMC_BINFMT_DIR="$work/other-name" qmc_wine_env "$arch"
  expected=1; [[ $arch == x86_64 ]] && expected=""
  if [[ ${QMC_I386_EMULATED:-} != "$expected" ]]; then
    echo "FAILED: QMC_I386_EMULATED for $arch with another entry for i386 ELF: '${QMC_I386_EMULATED:-}'" >&2
    failures=$((failures + 1))
  else
    echo "ok: QMC_I386_EMULATED for $arch: '${QMC_I386_EMULATED:-}'"
  fi
done

((failures == 0)) || exit 1
echo "i386 emulation choice: every case as expected"
