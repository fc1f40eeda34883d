#!/usr/bin/env bash
# Checks the packages scripts/package.sh left in dist/: each archive unpacks into exactly one
# folder named after it, holding exactly the expected files, whose SHA256SUMS all match and list
# every other file; the programs are of the right kind (PE32 or PE32+ DLL and program, x86-64
# ELF); the unpacked Linux plug-in, loaded by the native host program from the unpacked folder,
# runs the demo script with the same output as the build's own; dist/SHA256SUMS matches.
# With package names (linux, windows-x86, windows-x64, installer) it checks only those, as
# scripts/package.sh makes them one by one. Works in a temporary folder; writes nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
fail() { echo "package-test: FAILED: $*" >&2; exit 1; }

version="$(head -n 1 VERSION)"
name="QuenMarzelController-$version"
[[ -d dist ]] || fail "no dist/ folder: run scripts/package.sh first"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not match the packages"
packages=("$@")
((${#packages[@]})) || packages=(windows-x86 windows-x64 linux installer)
making() { [[ " ${packages[*]} " == *" $1 "* ]]; }
if making installer; then
[[ -s dist/$name-setup.exe ]] || fail "the installer $name-setup.exe is missing"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The files every package holds besides its programs.
documents="LICENSE SHA256SUMS THIRD-PARTY-NOTICES guide/user-guide.md"
pictures="$(grep -o '!\[[^]]*\]([^)]*)' docs/user-guide.md | sed 's/.*(\(.*\))/guide\/\1/' | sort -u)"

check_package() { # archive programs...
  local archive="$1"; shift
  local base folder
  base="$(basename "$archive")"
  base="${base%.zip}" base="${base%.tar.gz}"
  local into="$work/$base"
  mkdir -p "$into"
  case "$archive" in
    *.zip) unzip -q "$archive" -d "$into" ;;
    *.tar.gz) tar -xzf "$archive" -C "$into" ;;
  esac
  folder="$(cd "$into" && ls -A)"
  [[ $folder == "$base" ]] || fail "$base unpacks into '$folder', not one folder named $base"
  local expected actual
  expected="$(printf '%s\n' "$@" $documents $pictures | LC_ALL=C sort)"
  actual="$(cd "$into/$base" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
  [[ $expected == "$actual" ]] ||
    fail "$base holds other files than expected:$(diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /')"
  (cd "$into/$base" && sha256sum --quiet -c SHA256SUMS) || fail "$base: SHA256SUMS does not match"
  listed="$(cd "$into/$base" && awk '{print $2}' SHA256SUMS | LC_ALL=C sort)"
  [[ $listed == "$(grep -vx SHA256SUMS <<<"$actual")" ]] || fail "$base: SHA256SUMS does not list every file"
  echo "   $base: $(wc -l <<<"$actual") files, sums match"
}

kind() { file -b "$1"; }
expect_kind() { # file pattern
  [[ $(kind "$1") =~ $2 ]] || fail "$(basename "$1") is '$(kind "$1")', not $2"
}

vst3_module() { echo "QuenMarzelController.vst3/Contents/$1/QuenMarzelController.$2"; }
if making windows-x86; then
check_package "dist/$name-windows-x86.zip" QuenMarzelController.dll QuenMarzelController.clap QuenMarzelController.exe \
  qmctl.exe "$(vst3_module x86-win vst3)"
x86="$work/$name-windows-x86/$name-windows-x86"
expect_kind "$x86/QuenMarzelController.dll" "^PE32 executable \(DLL\).*Intel 80386"
expect_kind "$x86/QuenMarzelController.clap" "^PE32 executable \(DLL\).*Intel 80386"
expect_kind "$x86/$(vst3_module x86-win vst3)" "^PE32 executable \(DLL\).*Intel 80386"
expect_kind "$x86/qmctl.exe" "^PE32 executable \(console\).*Intel 80386"
expect_kind "$x86/QuenMarzelController.exe" "^PE32 executable \(GUI\).*Intel 80386"
fi

if making windows-x64; then
check_package "dist/$name-windows-x64.zip" QuenMarzelController.dll QuenMarzelController.clap QuenMarzelController.exe \
  qmctl.exe "$(vst3_module x86_64-win vst3)"
x64="$work/$name-windows-x64/$name-windows-x64"
expect_kind "$x64/QuenMarzelController.dll" "^PE32\+ executable \(DLL\).*x86-64"
expect_kind "$x64/QuenMarzelController.clap" "^PE32\+ executable \(DLL\).*x86-64"
expect_kind "$x64/$(vst3_module x86_64-win vst3)" "^PE32\+ executable \(DLL\).*x86-64"
expect_kind "$x64/qmctl.exe" "^PE32\+ executable \(console\).*x86-64"
expect_kind "$x64/QuenMarzelController.exe" "^PE32\+ executable \(GUI\).*x86-64"
fi

if making linux; then
# The programs bring our Win32 layer beside them while they need it (see package.sh).
linux_extra=()
readelf -d build/qmctl build/quenmarzel-controller | grep -q 'NEEDED.*\[libqmc_platform\.so\]' &&
  linux_extra=(libqmc_platform.so)
lv2_bundle_files=(QuenMarzelController.lv2/manifest.ttl QuenMarzelController.lv2/QuenMarzelController.ttl
                  QuenMarzelController.lv2/QuenMarzelController.so)
check_package "dist/$name-linux-x86_64.tar.gz" QuenMarzelController.so QuenMarzelController.clap qmctl \
  quenmarzel-controller quenmarzel-controller.desktop "${lv2_bundle_files[@]}" "${linux_extra[@]}" \
  "$(vst3_module x86_64-linux so)"
linux="$work/$name-linux-x86_64/$name-linux-x86_64"
expect_kind "$linux/QuenMarzelController.so" "^ELF 64-bit LSB shared object, x86-64"
expect_kind "$linux/QuenMarzelController.clap" "^ELF 64-bit LSB shared object, x86-64"
expect_kind "$linux/$(vst3_module x86_64-linux so)" "^ELF 64-bit LSB shared object, x86-64"
expect_kind "$linux/qmctl" "^ELF 64-bit LSB pie executable, x86-64"
expect_kind "$linux/quenmarzel-controller" "^ELF 64-bit LSB pie executable, x86-64"
expect_kind "$linux/QuenMarzelController.lv2/QuenMarzelController.so" "^ELF 64-bit LSB shared object, x86-64"
# The unpacked folder is an LV2 path: LV2's own tools find the plug-in in the bundle there.
[[ $(LV2_PATH="$linux" lv2ls 2>/dev/null) == "urn:plumvane:quenmarzelcontroller" ]] ||
  fail "lv2ls does not find the packaged LV2 bundle"
[[ -x $linux/qmctl && -x $linux/quenmarzel-controller ]] || fail "the packaged programs are not executable"
# The packaged program starts from its own folder: it lists the ports and ends.
"$linux/quenmarzel-controller" --list-ports >"$work/ports.out" || fail "the packaged stand-alone program does not start"
grep -q "^MIDI output ports:" "$work/ports.out" || fail "the packaged stand-alone program does not list the ports"
# Its desktop entry starts it by name, under the name hosts list.
grep -qx "Exec=quenmarzel-controller" "$linux/quenmarzel-controller.desktop" &&
  grep -qx "Name=QUEN Marzel Controller" "$linux/quenmarzel-controller.desktop" ||
  fail "the desktop entry does not start quenmarzel-controller as \"QUEN Marzel Controller\""

# The packaged plug-in on its own, copied where a user would put it, does what the built one does.
[[ -x build/qmhost ]] || fail "the native build (build/qmhost) is needed to load the packaged plug-in"
mkdir -p "$work/vst" "$work/run-packaged/build" "$work/run-built/build"
cp "$linux/QuenMarzelController.so" "$work/vst/"
(cd "$work/run-built" && "$root/build/qmhost" "$root/build/QuenMarzelController.so" "$root/scripts/demo.hostscript" |
   sed "s|$root/build/QuenMarzelController.so|MODULE|g" >"$work/built.out") ||
  fail "the built plug-in's demo run"
(cd "$work/run-packaged" && "$root/build/qmhost" "$work/vst/QuenMarzelController.so" "$root/scripts/demo.hostscript" |
   sed "s|$work/vst/QuenMarzelController.so|MODULE|g" >"$work/packaged.out") ||
  fail "the packaged plug-in does not run from a folder of its own"
cmp -s "$work/built.out" "$work/packaged.out" ||
  { diff "$work/built.out" "$work/packaged.out" | head -n 20 >&2; fail "the packaged plug-in prints other output"; }
# The packaged qmctl reads the state the packaged plug-in saved, as the built one does.
chunk=build/demo-state.chunk
[[ -f $work/run-packaged/$chunk ]] || fail "the demo run saved no $chunk"
"$linux/qmctl" show "$work/run-packaged/$chunk" >"$work/qmctl-packaged.out" || fail "the packaged qmctl"
build/qmctl show "$work/run-packaged/$chunk" >"$work/qmctl-built.out" || fail "the built qmctl"
cmp -s "$work/qmctl-packaged.out" "$work/qmctl-built.out" || fail "the packaged qmctl prints other output"
echo "   the packaged Linux plug-in runs the demo from a folder of its own and qmctl reads its state, as the built ones do"
fi
