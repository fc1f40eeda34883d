#!/usr/bin/env bash
# Runs the Windows installer from dist/ silently under 64-bit Wine and checks what it does:
#  - the 64-bit DLL lands in the folder given with /VST64=, the 32-bit DLL in the folder a host
#    registered under HKLM\SOFTWARE\VST (32-bit view), which already holds another plug-in;
#    the CLAP module in Common Files\CLAP, where CLAP hosts look;
#    the stand-alone program, qmctl.exe, the guide and the licences in the program folder given
#    with /D=, the program's Start menu shortcut; an uninstaller registered in Apps & Features;
#  - our 64-bit host program loads the installed DLL from there and runs the demo script with
#    the Linux build's output;
#  - the silent uninstaller removes exactly those files, the folders the installer made and its
#    registry key, and nothing else: the other plug-in, the folder that was there before and a
#    settings file the plug-in wrote stay as they were.
# Works in C:\qmc-installer-test of the Wine prefix and puts back the registry value it sets.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
[[ -n ${DISPLAY:-} ]] || exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
source scripts/wine-common.sh
fail() { echo "installer-test: FAILED: $*" >&2; exit 1; }

name="QuenMarzelController-$(head -n 1 VERSION)"
setup="$root/dist/$name-setup.exe"
[[ -f $setup ]] || fail "$setup is missing: run scripts/package.sh"
[[ -f build-win64/qmhost.exe && -x build/qmhost ]] ||
  fail "build-win64/qmhost.exe and build/qmhost are needed: run scripts/win64-test.sh"
bash scripts/wine-setup.sh x86_64 || fail "64-bit Wine could not be set up (see above)"
qmc_wine_env x86_64
wine() { "$QMC_WINE64" "$@" </dev/null; }

base='C:\qmc-installer-test'
unix_base="$WINEPREFIX/drive_c/qmc-installer-test"
vst_key='HKLM\SOFTWARE\VST'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuenMarzelController'
saved_vst_path="$(wine reg query "$vst_key" /v VSTPluginsPath /reg:32 2>/dev/null |
                  sed -n 's/.*VSTPluginsPath[[:space:]]*REG_SZ[[:space:]]*//p' | tr -d '\r' || true)"
settings_dir=""
cleanup() {
  if [[ -n $saved_vst_path ]]; then
    wine reg add "$vst_key" /v VSTPluginsPath /d "$saved_vst_path" /f /reg:32 >/dev/null 2>&1 || true
  else
    wine reg delete "$vst_key" /v VSTPluginsPath /f /reg:32 >/dev/null 2>&1 || true
  fi
  wine reg delete "$uninstall_key" /f /reg:64 >/dev/null 2>&1 || true
  rm -rf "$unix_base"
  [[ -n $settings_dir ]] && rm -rf "$settings_dir"
  "$QMC_WINESERVER" -k >/dev/null 2>&1 || true
}
trap cleanup EXIT

# What was there before: a 32-bit VST folder a host registered, with another plug-in in it,
# and a settings file the plug-in wrote in an earlier session.
# The program folder's parent exists, as Program Files does.
rm -rf "$unix_base"
mkdir -p "$unix_base/Vst32" "$unix_base/Programs"
echo "another plug-in" >"$unix_base/Vst32/Other.dll"
wine reg add "$vst_key" /v VSTPluginsPath /d "$base\\Vst32" /f /reg:32 >/dev/null 2>&1 ||
  fail "could not register the 32-bit VST folder"
local_appdata="$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')"
settings_dir="$("$QMC_WINE64" winepath -u "$local_appdata\\Plumvane\\QuenMarzelController installer test" 2>/dev/null)"
[[ -n $settings_dir ]] || fail "no local application-data folder in the Wine prefix"
mkdir -p "$settings_dir"
printf '[gui]\nguiscale=1.5\n' >"$settings_dir/GuiScale.ini"
snapshot() { (cd "$unix_base" && find . | LC_ALL=C sort; cat "$settings_dir/GuiScale.ini"); }
before="$(snapshot)"
clap_dir="$("$QMC_WINE64" winepath -u "$(wine cmd /c 'echo %CommonProgramW6432%' 2>/dev/null | tr -d '\r')\CLAP" 2>/dev/null)"
[[ -n $clap_dir && ! -e $clap_dir/QuenMarzelController.clap ]] || fail "no Common Files folder, or a CLAP module already in it"
clap_dir_was_there=no
[[ -d $clap_dir ]] && clap_dir_was_there=yes

echo "   installing silently: 64-bit plug-in into $base\\Vst64, 32-bit into the registered folder"
wine "$setup" /S "/VST64=$base\\Vst64" "/D=$base\\Programs\\QuenMarzelController" >/dev/null 2>&1 ||
  fail "the installer ended with status $?"
"$QMC_WINESERVER" -w

programs="$unix_base/Programs/QuenMarzelController"
cmp -s "$unix_base/Vst64/QuenMarzelController.dll" build-win64/QuenMarzelController.dll ||
  fail "the 64-bit DLL is not in the folder given with /VST64="
cmp -s "$unix_base/Vst32/QuenMarzelController.dll" build-win32/QuenMarzelController.dll ||
  fail "the 32-bit DLL is not in the registered 32-bit VST folder"
cmp -s "$clap_dir/QuenMarzelController.clap" build-win64/QuenMarzelController.clap ||
  fail "the 64-bit CLAP module is not in Common Files\\CLAP ($clap_dir)"
for file in QuenMarzelController.exe qmctl.exe LICENSE THIRD-PARTY-NOTICES guide/user-guide.md uninstall.exe; do
  [[ -f $programs/$file ]] || fail "$file is not in the program folder"
done
cmp -s "$programs/qmctl.exe" build-win64/qmctl.exe || fail "qmctl.exe is not the 64-bit build's"
cmp -s "$programs/QuenMarzelController.exe" build-win64/QuenMarzelController.exe ||
  fail "QuenMarzelController.exe is not the 64-bit build's"
start_menu="$("$QMC_WINE64" winepath -u "$(wine cmd /c 'echo %ProgramData%' 2>/dev/null | tr -d '\r')\Microsoft\Windows\Start Menu\Programs" 2>/dev/null)"
shortcut="$start_menu/QUEN Marzel Controller.lnk"
[[ -f $shortcut ]] || fail "no Start menu shortcut for the stand-alone program ($shortcut)"
entry="$(wine reg query "$uninstall_key" /reg:64 2>/dev/null | tr -d '\r')"
grep -q "DisplayVersion.*$(head -n 1 VERSION)" <<<"$entry" || fail "no uninstaller registered in Apps & Features"
grep -q 'UninstallString.*Programs\\QuenMarzelController\\uninstall.exe' <<<"$entry" ||
  fail "the registered uninstaller is not the installed one"
echo "   installed: both DLLs, the CLAP module, the stand-alone program with its shortcut, qmctl.exe, the guide and the licences where asked; uninstaller registered"

bash scripts/compare-demo.sh "$root/build/qmhost" "$root/build/QuenMarzelController.so" \
  "$root/build-win64/qmhost.exe" "$base\\Vst64\\QuenMarzelController.dll" "$root/scripts/demo.hostscript" ||
  fail "the installed 64-bit DLL does not run the demo as the Linux build does"

echo "   uninstalling silently"
wine "$programs/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller ended with status $?"
"$QMC_WINESERVER" -w  # the uninstaller runs on from a copy of itself; wait for every process
after="$(snapshot)"
[[ $before == "$after" ]] ||
  fail "the uninstaller left other files than were there before:$(diff <(echo "$before") <(echo "$after") | sed 's/^/  /')"
wine reg query "$uninstall_key" /reg:64 >/dev/null 2>&1 && fail "the Apps & Features entry is still there"
[[ ! -e $clap_dir/QuenMarzelController.clap ]] || fail "the uninstaller left the CLAP module in $clap_dir"
[[ $clap_dir_was_there == yes || ! -d $clap_dir ]] || fail "the uninstaller left the CLAP folder it made ($clap_dir)"
[[ -e $shortcut ]] && fail "the Start menu shortcut is still there"
echo "   uninstalled: what it installed is gone; the other plug-in, its folder and the settings stay"
