# Shared by the Wine scripts (sourced): how this machine runs the 32-bit product under Wine.
# The product is a 32-bit DLL and is always run by 32-bit Wine. Wine's 32-bit side lives in a
# 64-bit (WoW64) prefix. Where the kernel cannot execute 32-bit x86 code itself, the user-mode
# emulator runs it (scripts/i386-emulation.sh registers it with the kernel).
qmc_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# True when this machine runs a 32-bit x86 program: a 93-byte ELF that only exits with status 0.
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

# Sets QMC_WINE (the 32-bit loader), QMC_WINE64, QMC_WINESERVER, WINEPREFIX and the quiet-Wine
# variables. The prefix lives outside the work tree so every clone on this machine reuses it.
qmc_wine_env() {
  QMC_WINE=/usr/lib/wine/wine QMC_WINE64=/usr/lib/wine/wine64 QMC_WINESERVER=/usr/lib/wine/wineserver64
  export QMC_WINE QMC_WINE64 QMC_WINESERVER
  export WINEPREFIX="${QMC_WINEPREFIX:-/var/cache/quenmarzel-wine/wow64}" WINEARCH=win64
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The emulator gives a 32-bit guest 3 GiB, as the usual 3G/1G split does. With its default of
  # 4 GiB, Wine's 32-bit side can fail to map its shared user data at start (c0000018).
  export QEMU_RESERVED_VA=0xc0000000
  # Tests that run Wine's threads side by side crash in the emulator (their thread state gets
  # mixed up), so they say so and skip where this is set; they run natively and under TSan.
  if grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386; then export QMC_I386_EMULATED=1; fi
}

# True when the prefix's 32-bit half was filled: without it every 32-bit program fails to load
# kernel32.dll.
qmc_prefix_complete() {
  [[ -f $WINEPREFIX/system.reg && -f $WINEPREFIX/drive_c/windows/syswow64/kernel32.dll ]]
}
