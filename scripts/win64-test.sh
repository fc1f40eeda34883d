#!/usr/bin/env bash
# The Windows suite on the 64-bit DLL (build-win64/) under 64-bit Wine, which runs natively:
# the same programs as the 32-bit run, with the checks that call from several threads at once.
# See windows-suite.sh.
exec bash "$(dirname "$0")/windows-suite.sh" x86_64
