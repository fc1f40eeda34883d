#!/usr/bin/env bash
# The Windows suite on the product itself, the 32-bit DLL (build-win32/), under 32-bit Wine
# (through the user-mode emulator where the kernel needs it). See windows-suite.sh.
exec bash "$(dirname "$0")/windows-suite.sh" i686
