#!/usr/bin/env bash
# Makes this machine run 32-bit x86 Linux programs, which 32-bit Wine is. Where the kernel runs
# them itself nothing is done. Otherwise the user-mode emulator (qemu-user-static) is registered
# with the kernel's binfmt_misc for i386 ELF executables and shared objects, so every 32-bit
# program, Wine's loader and each process Wine starts, runs through it. An existing registration
# is left alone. Whether 32-bit programs are emulated is decided by what handles i386 ELF: any
# enabled binfmt_misc entry whose magic matches (qmc_i386_handler), whatever its name.
# Prints "native" or "emulated by ENTRY (INTERPRETER)"; fails saying what is missing.
# With --which it only prints that answer and changes nothing (QMC_BINFMT_DIR, as in
# qmc_i386_handler, points it at another folder).
set -euo pipefail
source "$(dirname "$0")/wine-common.sh"

die() { echo "i386-emulation: $*" >&2; exit 1; }

binfmt=/proc/sys/fs/binfmt_misc
name=qemu-i386
say_handler() {
  local handler
  handler="$(qmc_i386_handler)"
  if [[ -n $handler ]]; then echo "emulated by ${handler%% *} (${handler#* })"; else echo native; fi
}
if [[ ${1:-} == --which ]]; then
  say_handler
  exit 0
fi
if qmc_runs_i386; then
  say_handler
  exit 0
fi

emulator=/usr/bin/qemu-i386-static
if [[ ! -x $emulator ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null 2>&1 || true
  apt-get install -y -qq --no-install-recommends qemu-user-static >/dev/null 2>&1 ||
    die "this kernel does not execute 32-bit x86 code, and qemu-user-static could not be installed"
  [[ -x $emulator ]] || die "qemu-user-static is installed but $emulator is missing"
fi

if [[ ! -e $binfmt/register ]]; then
  mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
    die "binfmt_misc is not mounted at $binfmt and cannot be mounted (needs root and the kernel's binfmt_misc)"
fi
[[ -e $binfmt/status ]] && [[ $(cat "$binfmt/status") == enabled ]] ||
  die "binfmt_misc is disabled on this machine ($binfmt/status)"

if [[ ! -e $binfmt/$name ]]; then
  # ELF, 32-bit, little-endian, version 1, type executable or shared object (mask 0xfe), machine 3.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  # F: the emulator is opened now, so it is found inside any mount namespace; P: argv[0] kept;
  # O: the program is passed open; C: credentials from the program (set-uid helpers).
  printf '%s' ":$name:M::$magic:$mask:$emulator:FPOC" >"$binfmt/register" ||
    die "registering $emulator with binfmt_misc failed"
fi
grep -qx enabled "$binfmt/$name" || die "the binfmt_misc entry $name is not enabled"
qmc_runs_i386 || die "32-bit x86 programs still do not run with $binfmt/$name ($(head -n 3 "$binfmt/$name" | tr '\n' ' '))"
say_handler
