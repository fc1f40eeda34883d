# Shared by the Wine scripts (sourced): how this machine runs the Windows builds under Wine.
# The product is a 32-bit DLL and is always run by 32-bit Wine; the 64-bit DLL by 64-bit Wine.
# Both live in one 64-bit (WoW64) prefix. Where the kernel cannot execute 32-bit x86 code
# itself, the user-mode emulator runs it (scripts/i386-emulation.sh registers it with the
# kernel); 64-bit Wine always runs natively.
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

# Prints the name and interpreter ("NAME INTERPRETER") of the first enabled binfmt_misc entry
# that takes i386 ELF programs (executables or shared objects: Wine's loader is either), and
# nothing when none does, so the kernel runs them itself. Any entry counts, not only the one
# i386-emulation.sh registers: binfmt_misc is asked before the kernel's own ELF loader. The
# folder is /proc/sys/fs/binfmt_misc unless QMC_BINFMT_DIR names another (the tests' copy).
qmc_i386_handler() {
  python3 - "${QMC_BINFMT_DIR:-/proc/sys/fs/binfmt_misc}" <<'PY'
import os, sys
folder = sys.argv[1]
def lines(path):
    try:
        with open(path) as f:
            return f.read().split("\n")
    except OSError:
        return []
if "enabled" not in lines(os.path.join(folder, "status")):
    sys.exit(0)  # binfmt_misc absent or switched off: no entry applies
ident = bytes.fromhex("7f454c46010101000000000000000000")  # ELF, 32-bit, little-endian, version 1
probes = [ident + bytes([kind, 0, 3, 0]) for kind in (2, 3)]  # executable, shared object; machine 3
for name in sorted(os.listdir(folder)):
    if name in ("register", "status"):
        continue
    entry = lines(os.path.join(folder, name))
    fields = dict(line.split(" ", 1) for line in entry if " " in line)
    if not entry or entry[0] != "enabled" or "magic" not in fields:
        continue  # disabled, unreadable, or an entry by file-name extension
    magic = bytes.fromhex(fields["magic"].strip())
    mask = bytes.fromhex(fields["mask"].strip()) if "mask" in fields else b"\xff" * len(magic)
    offset = int(fields.get("offset", "0"))
    for probe in probes:
        window = probe[offset:offset + len(magic)]
        if len(window) == len(magic) and all(p & m == g & m for p, m, g in zip(window, mask, magic)):
            print(name, fields.get("interpreter", "?").strip())
            sys.exit(0)
PY
}

# Prints i686 or x86_64 for a Windows program, from the machine field of its PE header (the
# header's offset is at byte 60); nothing for anything else.
qmc_pe_arch() { # FILE
  local offset machine
  offset="$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')"
  [[ -n $offset ]] || return 0
  machine="$(od -An -t x2 -j $((offset + 4)) -N 2 "$1" 2>/dev/null | tr -d ' ')"
  case "$machine" in 014c) echo i686 ;; 8664) echo x86_64 ;; esac
}

# Sets QMC_WINE (the loader for programs of the given architecture, i686 by default: the 32-bit
# loader), QMC_WINE64, QMC_WINESERVER, WINEPREFIX and the quiet-Wine variables. The prefix
# lives outside the work tree so every clone on this machine reuses it.
qmc_wine_env() { # [i686|x86_64]
  QMC_WINE=/usr/lib/wine/wine QMC_WINE64=/usr/lib/wine/wine64 QMC_WINESERVER=/usr/lib/wine/wineserver64
  [[ ${1:-i686} == x86_64 ]] && QMC_WINE=$QMC_WINE64
  export QMC_WINE QMC_WINE64 QMC_WINESERVER
  export WINEPREFIX="${QMC_WINEPREFIX:-/var/cache/quenmarzel-wine/wow64}" WINEARCH=win64
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The emulator gives a 32-bit guest 3 GiB, as the usual 3G/1G split does. With its default of
  # 4 GiB, Wine's 32-bit side can fail to map its shared user data at start (c0000018).
  export QEMU_RESERVED_VA=0xc0000000
  # Tests that run Wine's threads side by side crash in the emulator (their thread state gets
  # mixed up), so they say so and skip where this is set; they run natively, under TSan and
  # as 64-bit programs.
  unset QMC_I386_EMULATED
  if [[ ${1:-i686} == i686 && -n $(qmc_i386_handler) ]]; then
    export QMC_I386_EMULATED=1
  fi
}

# True when the prefix's 64-bit half and its 32-bit half were filled: without the 32-bit half
# every 32-bit program fails to load kernel32.dll.
qmc_prefix_complete() {
  [[ -f $WINEPREFIX/system.reg && -f $WINEPREFIX/drive_c/windows/system32/kernel32.dll &&
     -f $WINEPREFIX/drive_c/windows/syswow64/kernel32.dll ]]
}

# Gives the caller a virtual display of its own when it has none (DISPLAY unset): Wine's
# service processes, which a suite starts once, and every program after them must see the
# same display, or a program's windows cannot be made. Sets DISPLAY and QMC_XVFB_PID (empty
# when the caller's display is used); the caller stops the server with qmc_stop_display.
qmc_own_display() {
  QMC_XVFB_PID=
  [[ -n ${DISPLAY:-} ]] && return 0
  local n=200
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  QMC_XVFB_PID=$!
  export DISPLAY=":$n"
  local tries
  for tries in $(seq 100); do
    [[ -e /tmp/.X11-unix/X$n ]] && return 0
    kill -0 "$QMC_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "no virtual display could be started on :$n" >&2
  return 1
}
qmc_stop_display() {
  [[ -n ${QMC_XVFB_PID:-} ]] && kill "$QMC_XVFB_PID" 2>/dev/null || true
}
