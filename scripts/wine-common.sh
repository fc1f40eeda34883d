# Shared by the Wine scripts (sourced): which Wine this machine can run, and its prefix.
# The product is a 32-bit DLL and is run by 32-bit Wine wherever the kernel executes 32-bit x86
# code. Some kernels (virtual machines without 32-bit compatibility mode) cannot; there the
# Windows suite runs on the 64-bit Windows build of the same sources under 64-bit Wine.
qmc_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# True when the kernel runs a 32-bit x86 program: a 93-byte ELF that only exits with status 0.
qmc_runs_i386() {
  local probe
  probe="$(mktemp)"
  python3 - "$probe" <<'PY'
import struct, sys
code = bytes([0xb8, 1, 0, 0, 0, 0x31, 0xdb, 0xcd, 0x80])  # exit(0) through int 0x80
base, size = 0x08048000, 52 + 32 + 9
header = b"\x7fELF\x01\x01\x01" + bytes(9) + struct.pack(
    "<HHIIIIIHHHHHH", 2, 3, 1, base + 84, 52, 0, 0, 52, 32, 1, 0, 0, 0)
program = struct.pack("<IIIIIIII", 1, 0, base, base, size, size, 5, 0x1000)
open(sys.argv[1], "wb").write(header + program + code)
PY
  chmod +x "$probe"
  local ok=1
  "$probe" 2>/dev/null && ok=0
  rm -f "$probe"
  return $ok
}

# Sets QMC_WINE_ARCH (win32 or win64), QMC_WINE (the loader), QMC_WINESERVER, WINEPREFIX
# and the quiet-Wine variables.
qmc_wine_env() {
  if [[ -z ${QMC_WINE_ARCH:-} ]]; then
    if qmc_runs_i386; then QMC_WINE_ARCH=win32; else QMC_WINE_ARCH=win64; fi
  fi
  if [[ $QMC_WINE_ARCH == win32 ]]; then
    QMC_WINE=/usr/lib/wine/wine QMC_WINESERVER=/usr/lib/wine/wineserver32
  else
    QMC_WINE=/usr/lib/wine/wine64 QMC_WINESERVER=/usr/lib/wine/wineserver64
  fi
  export QMC_WINE_ARCH QMC_WINE QMC_WINESERVER
  export WINEPREFIX="${QMC_WINEPREFIX:-$qmc_root/.$QMC_WINE_ARCH}" WINEARCH=$QMC_WINE_ARCH
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}
