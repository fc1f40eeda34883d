#!/usr/bin/env bash
# Runs the Windows installer from dist/ silently under 64-bit Wine and checks what it does:
#  - given one folder for both DLLs (also spelt with another case and a closing backslash), it
#    installs nothing, ends with exit code 2 and says why in %TEMP%\QuenMarzelController-setup.log;
#  - the 64-bit DLL lands in the folder given with /VST64=, the 32-bit DLL in the folder a host
#    registered under HKLM\SOFTWARE\VST (32-bit view), which already holds another plug-in;
#    the CLAP module in Common Files\CLAP, where CLAP hosts look;
#    the stand-alone program, qmctl.exe, the guide and the licences in the program folder given
#    with /D=, the program's Start menu shortcut (starting in the program folder) and the
#    guide's (a web page); an uninstaller registered in Apps & Features, with an icon;
#    each width's VST3 bundle in the Common Files\VST3 folder of that width's Program Files;
#  - our 64-bit host program loads the installed DLL from there and runs the demo script with
#    the Linux build's output;
#  - the silent uninstaller removes exactly those files, the folders the installer made and its
#    registry key, and nothing else: the other plug-in, the folder that was there before and a
#    settings file the plug-in wrote stay as they were;
#  - with one VST folder registered in both registry views, the 64-bit DLL goes there and the
#    32-bit one into Program Files (x86)\VSTPlugins, never beside it; the uninstaller takes both
#    away again.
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
registered_vst_path() { # 32|64
  wine reg query "$vst_key" /v VSTPluginsPath "/reg:$1" 2>/dev/null |
    sed -n 's/.*VSTPluginsPath[[:space:]]*REG_SZ[[:space:]]*//p' | tr -d '\r' || true
}
saved_vst_path="$(registered_vst_path 32)"
saved_vst64_path="$(registered_vst_path 64)"
settings_dir=""
put_back_vst_path() { # 32|64 saved-value
  if [[ -n $2 ]]; then
    wine reg add "$vst_key" /v VSTPluginsPath /d "$2" /f "/reg:$1" >/dev/null 2>&1 || true
  else
    wine reg delete "$vst_key" /v VSTPluginsPath /f "/reg:$1" >/dev/null 2>&1 || true
  fi
}
cleanup() {
  put_back_vst_path 32 "$saved_vst_path"
  put_back_vst_path 64 "$saved_vst64_path"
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
uninstall_key_absent() { ! wine reg query "$uninstall_key" /reg:64 >/dev/null 2>&1; }

temp_dir="$("$QMC_WINE64" winepath -u "$(wine cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r')" 2>/dev/null)"
setup_log="$temp_dir/QuenMarzelController-setup.log"
for folders in "$base\\Same|$base\\Same" "$base\\Same\\|$base\\SAME"; do
  echo "   installing silently with one folder for both DLLs (${folders%|*} and ${folders#*|}): refused"
  rm -f "$setup_log"
  status=0
  wine "$setup" /S "/VST64=${folders%|*}" "/VST32=${folders#*|}" "/D=$base\\Programs\\QuenMarzelController" \
    >/dev/null 2>&1 || status=$?
  "$QMC_WINESERVER" -w
  ((status == 2)) || fail "one folder for both DLLs: the installer ended with status $status, not 2"
  grep -q "nothing installed: The 32-bit and the 64-bit plug-in cannot go into one folder" "$setup_log" 2>/dev/null ||
    fail "one folder for both DLLs: no line in $setup_log says why ($(cat "$setup_log" 2>/dev/null))"
  [[ $(snapshot) == "$before" ]] || fail "one folder for both DLLs: the refused install wrote files"
  uninstall_key_absent || fail "one folder for both DLLs: the refused install registered an uninstaller"
done
rm -f "$setup_log"

echo "   installing silently: 64-bit plug-in into $base\\Vst64, 32-bit into the registered folder"
wine "$setup" /S "/VST64=$base\\Vst64" "/D=$base\\Programs\\QuenMarzelController" >/dev/null 2>&1 ||
  fail "the installer ended with status $?"
"$QMC_WINESERVER" -w

programs="$unix_base/Programs/QuenMarzelController"
cmp -s "$unix_base/Vst64/QuenMarzelController.dll" build-win64/QuenMarzelController.dll ||
  fail "the 64-bit DLL is not in the folder given with /VST64="
cmp -s "$unix_base/Vst32/QuenMarzelController.dll" build-win32/QuenMarzelController.dll ||
  fail "the 32-bit DLL is not in the registered 32-bit VST folder"
for file in QuenMarzelController.exe qmctl.exe LICENSE THIRD-PARTY-NOTICES guide/user-guide.md guide/user-guide.html \
            uninstall.exe; do
  [[ -f $programs/$file ]] || fail "$file is not in the program folder"
done
cmp -s "$clap_dir/QuenMarzelController.clap" build-win64/QuenMarzelController.clap ||
  fail "the 64-bit CLAP module is not in Common Files\\CLAP ($clap_dir)"
cmp -s "$programs/qmctl.exe" build-win64/qmctl.exe || fail "qmctl.exe is not the 64-bit build's"
cmp -s "$programs/QuenMarzelController.exe" build-win64/QuenMarzelController.exe ||
  fail "QuenMarzelController.exe is not the 64-bit build's"
start_menu="$("$QMC_WINE64" winepath -u "$(wine cmd /c 'echo %ProgramData%' 2>/dev/null | tr -d '\r')\Microsoft\Windows\Start Menu\Programs" 2>/dev/null)"
shortcut="$start_menu/QUEN Marzel Controller.lnk"
[[ -f $shortcut ]] || fail "no Start menu shortcut for the stand-alone program ($shortcut)"
guide_shortcut="$start_menu/QUEN Marzel Controller User Guide.lnk"
[[ -f $guide_shortcut ]] || fail "no Start menu shortcut for the guide ($guide_shortcut)"
# A shortcut's texts by the published .lnk layout: "target=" from its link information,
# "workdir=" the folder it starts in.
lnk_texts() { python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
at = 76
if flags & 0x01: at += 2 + struct.unpack_from("<H", data, at)[0]  # the target's item list
if flags & 0x02:  # link information: the target's local path, an ANSI text
    size, _, _, _, local = struct.unpack_from("<IIIII", data, at)
    print("target=" + data[at + local:data.index(b"\0", at + local)].decode("latin-1"))
    at += size
for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "workdir"), (0x20, "arguments"), (0x40, "icon")):
    if flags & bit:
        count = struct.unpack_from("<H", data, at)[0]
        text = data[at + 2:at + 2 + 2 * count].decode("utf-16-le") if flags & 0x80 else data[at + 2:at + 2 + count].decode("latin-1")
        print(name + "=" + text)
        at += 2 + (2 * count if flags & 0x80 else count)
PY
}
grep -qix 'workdir=C:\\qmc-installer-test\\Programs\\QuenMarzelController' <(lnk_texts "$shortcut") ||
  fail "the program's shortcut does not start in the program folder: $(lnk_texts "$shortcut" | tr '\n' ' ')"
grep -qix 'target=C:\\qmc-installer-test\\Programs\\QuenMarzelController\\guide\\user-guide\.html' \
  <(lnk_texts "$guide_shortcut") ||
  fail "the guide's shortcut does not open guide\\user-guide.html: $(lnk_texts "$guide_shortcut" | tr '\n' ' ')"
grep -q '<table>' "$programs/guide/user-guide.html" || fail "the guide's web page has no tables: not the converted guide"
entry="$(wine reg query "$uninstall_key" /reg:64 2>/dev/null | tr -d '\r')"
grep -q "DisplayVersion.*$(head -n 1 VERSION)" <<<"$entry" || fail "no uninstaller registered in Apps & Features"
grep -q 'UninstallString.*Programs\\QuenMarzelController\\uninstall.exe' <<<"$entry" ||
  fail "the registered uninstaller is not the installed one"
grep -q 'DisplayIcon.*Programs\\QuenMarzelController\\uninstall.exe,0' <<<"$entry" ||
  fail "the Apps & Features entry has no icon"
vst3_64="$WINEPREFIX/drive_c/Program Files/Common Files/VST3/QuenMarzelController.vst3"
vst3_32="$WINEPREFIX/drive_c/Program Files (x86)/Common Files/VST3/QuenMarzelController.vst3"
bundled() { echo "QuenMarzelController.vst3/Contents/$1/QuenMarzelController.vst3"; }
cmp -s "$vst3_64/Contents/x86_64-win/QuenMarzelController.vst3" "build-win64/$(bundled x86_64-win)" ||
  fail "the 64-bit VST3 bundle is not in Program Files\Common Files\VST3"
cmp -s "$vst3_32/Contents/x86-win/QuenMarzelController.vst3" "build-win32/$(bundled x86-win)" ||
  fail "the 32-bit VST3 bundle is not in Program Files (x86)\Common Files\VST3"
echo "   installed: both DLLs, both VST3 bundles, the CLAP module, the stand-alone program with its shortcut, qmctl.exe, the guide and the licences where asked; uninstaller registered"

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
[[ -e $shortcut || -e $guide_shortcut ]] && fail "a Start menu shortcut is still there"
[[ -e $vst3_64 || -e $vst3_32 ]] && fail "a VST3 bundle is still there"
echo "   uninstalled: what it installed is gone; the other plug-in, its folder and the settings stay"

# One folder registered in both views: the 64-bit DLL takes it, the 32-bit one the 32-bit
# Program Files folder's VSTPlugins (not the 64-bit Program Files, nor the shared folder).
wine reg add "$vst_key" /v VSTPluginsPath /d "$base\\Shared" /f /reg:32 >/dev/null 2>&1 &&
  wine reg add "$vst_key" /v VSTPluginsPath /d "$base\\Shared" /f /reg:64 >/dev/null 2>&1 ||
  fail "could not register one VST folder in both views"
program_files_x86="$("$QMC_WINE64" winepath -u "$(wine cmd /c 'echo %ProgramFiles(x86)%' 2>/dev/null | tr -d '\r')" 2>/dev/null)"
default32="$program_files_x86/VSTPlugins"
[[ -n $program_files_x86 && -d $program_files_x86 ]] || fail "no Program Files (x86) folder in the Wine prefix"
had_default32=0; [[ -e $default32 ]] && had_default32=1
[[ -e $default32/QuenMarzelController.dll ]] && fail "$default32 already holds the plug-in"
echo "   installing silently with one VST folder registered for both widths"
wine "$setup" /S "/D=$base\\Programs\\QuenMarzelController" >/dev/null 2>&1 || fail "the installer ended with status $?"
"$QMC_WINESERVER" -w
cmp -s "$unix_base/Shared/QuenMarzelController.dll" build-win64/QuenMarzelController.dll ||
  fail "the 64-bit DLL is not in the registered folder"
cmp -s "$default32/QuenMarzelController.dll" build-win32/QuenMarzelController.dll ||
  fail "the 32-bit DLL is not in $default32"
wine "$programs/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller ended with status $?"
"$QMC_WINESERVER" -w
[[ -e $default32/QuenMarzelController.dll || -e $unix_base/Shared/QuenMarzelController.dll ]] &&
  fail "the uninstaller left a DLL behind"
((had_default32)) || [[ ! -e $default32 ]] || fail "the uninstaller left the folder it made, $default32"
echo "   one registered folder: 64-bit there, 32-bit in $default32; both gone again after the uninstaller"
