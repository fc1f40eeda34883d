#!/usr/bin/env bash
# Makes the release packages in dist/ from the builds the test command leaves behind; with
# package names (linux, windows-x86, windows-x64, installer) only those, each from its own build,
# so the Linux tarball can be made right after the main command (bash scripts/package.sh linux):
#   QuenMarzelController-<version>-windows-x86.zip     (build-win32: DLL, VST3 bundle, CLAP module,
#                                                        stand-alone program QuenMarzelController.exe,
#                                                        qmctl.exe)
#   QuenMarzelController-<version>-windows-x64.zip     (build-win64: the same, 64-bit)
#   QuenMarzelController-<version>-linux-x86_64.tar.gz (build: the one-file plug-in, its VST3
#                                                        bundle, the LV2 bundle
#                                                        QuenMarzelController.lv2/, the
#                                                        stand-alone program quenmarzel-controller
#                                                        with its desktop entry, and qmctl, with our
#                                                        layer if the programs need it)
#   QuenMarzelController-<version>-setup.exe           (the Windows installer, both DLLs and VST3
#                                                        bundles, the
#                                                        64-bit program and qmctl)
# Each archive unpacks into one folder named after it, holding the program files, LICENSE,
# THIRD-PARTY-NOTICES, guide/ (the user guide and its pictures) and SHA256SUMS for all of
# them; dist/SHA256SUMS lists the packages in dist/. With no names, dist/ is made afresh with all
# four; with names, only those packages are replaced. The version comes from the VERSION file.
# Archives list their files in name order with one fixed time stamp (the last commit's), so
# the same inputs give the same bytes. Checks the files first and fails saying what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
fail() { echo "package: FAILED: $*" >&2; exit 1; }

version="$(head -n 1 VERSION)"
name="QuenMarzelController-$version"
dist="$root/dist"
stamp="$(git log -1 --format=%ct 2>/dev/null || echo 0)"

all_packages=(windows-x86 windows-x64 linux installer)
packages=("$@")
((${#packages[@]})) || packages=("${all_packages[@]}")
making() { [[ " ${packages[*]} " == *" $1 "* ]]; }
for package in "${packages[@]}"; do
  [[ " ${all_packages[*]} " == *" $package "* ]] || fail "no package '$package' (the packages: ${all_packages[*]})"
done

tools=(sha256sum)
making linux && tools+=(readelf strip tar gzip)
{ making windows-x86 || making windows-x64; } && tools+=(zip)
making installer && tools+=(makensis)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
need() { [[ -f $1 ]] || fail "$1 is missing: $2"; }
# The VST3 bundles: QuenMarzelController.vst3/Contents/<arch>/ with the one module.
vst3_module() { echo "QuenMarzelController.vst3/Contents/$1/QuenMarzelController.$2"; }
lv2_bundle=QuenMarzelController.lv2
if making linux; then
  for file in QuenMarzelController.so QuenMarzelController.clap qmctl quenmarzel-controller \
              "$(vst3_module x86_64-linux so)" \
              "$lv2_bundle/manifest.ttl" "$lv2_bundle/QuenMarzelController.ttl" "$lv2_bundle/QuenMarzelController.so"; do
    need "build/$file" "build it with the main command (scripts/run-demo.sh) or the native build (scripts/test.sh)"
  done
fi
# The Windows builds each package takes: the 32-bit one for its zip and the installer, the
# 64-bit one likewise.
windows_builds=()
{ making windows-x86 || making installer; } && windows_builds+=("build-win32 i386 x86-win")
{ making windows-x64 || making installer; } && windows_builds+=("build-win64 x86-64 x86_64-win")
for entry in "${windows_builds[@]}"; do
  read -r dir arch vst3_arch <<<"$entry"
  need "$dir/$(vst3_module "$vst3_arch" vst3)" "run scripts/${dir#build-}-test.sh"
  need "$dir/QuenMarzelController.dll" "run scripts/${dir#build-}-test.sh"
  need "$dir/QuenMarzelController.clap" "run scripts/${dir#build-}-test.sh"
  need "$dir/qmctl.exe" "run scripts/${dir#build-}-test.sh"
  need "$dir/QuenMarzelController.exe" "run scripts/${dir#build-}-test.sh"
  bash scripts/check-dll.sh "$dir/QuenMarzelController.dll" "$arch" >/dev/null || fail "the DLL in $dir"
  bash scripts/check-dll.sh "$dir/QuenMarzelController.clap" "$arch" clap_entry >/dev/null || fail "the CLAP module in $dir"
done

# The Linux files may need only the system libraries THIRD-PARTY-NOTICES names: the plug-in
# must be one file a musician copies into a folder. The programs (qmctl and the stand-alone
# program) may also need our Win32 layer, which then goes beside them (they find it there),
# until they carry the layer inside.
linux_system='^(libcairo\.so\.2|libpixman-1\.so\.0|libpng16\.so\.16|libz\.so\.1|libfreetype\.so\.6|libfontconfig\.so\.1|libX11\.so\.6|libXext\.so\.6|libasound\.so\.2|libdbus-1\.so\.3|libstdc\+\+\.so\.6|libgcc_s\.so\.1|libm\.so\.6|libc\.so\.6|ld-linux-x86-64\.so\.2)$'
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
linux_programs=(qmctl quenmarzel-controller)
linux_files=(QuenMarzelController.so QuenMarzelController.clap "${linux_programs[@]}")
if making linux; then
for module in QuenMarzelController.so QuenMarzelController.clap "$(vst3_module x86_64-linux so)" \
              "$lv2_bundle/QuenMarzelController.so"; do
  while read -r lib; do
    [[ $lib =~ $linux_system ]] || fail "build/$module needs $lib, which is not a system library the notices name"
  done < <(needed "build/$module")
done
for program in "${linux_programs[@]}"; do
  while read -r lib; do
    if [[ $lib == libqmc_platform.so ]]; then
      [[ " ${linux_files[*]} " == *" libqmc_platform.so "* ]] || linux_files+=(libqmc_platform.so)
    elif ! [[ $lib =~ $linux_system ]]; then
      fail "build/$program needs $lib, which is not a system library the notices name"
    fi
  done < <(needed "build/$program")
done
fi

# Pictures the guide shows, found from its image links.
mapfile -t pictures < <(grep -o '!\[[^]]*\]([^)]*)' docs/user-guide.md | sed 's/.*(\(.*\))/\1/' | sort -u)
for picture in "${pictures[@]}"; do need "docs/$picture" "the user guide shows it"; done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(($#)) || rm -rf "$dist"
mkdir -p "$dist"

# Fills one package folder: the given program files, the licences, the guide and the sums.
stage_folder() { # folder file...
  local folder="$1"; shift
  mkdir -p "$folder/guide"
  cp -R "$@" LICENSE THIRD-PARTY-NOTICES "$folder/"
  cp docs/user-guide.md "$folder/guide/"
  for picture in "${pictures[@]}"; do cp "docs/$picture" "$folder/guide/"; done
  (cd "$folder" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
     xargs sha256sum >SHA256SUMS)
  find "$folder" -exec touch -h -d "@$stamp" {} +
}

zip_folder() { # package-name
  (cd "$work" && find "$1" | LC_ALL=C sort | zip -q -X -D -@ "$dist/$1.zip")
}

windows_package() { # build-folder package-suffix
  local package="$name-$2"
  mkdir -p "$work/$package"
  cp -r "$1/QuenMarzelController.vst3" "$work/$package/"
  stage_folder "$work/$package" "$1/QuenMarzelController.dll" "$1/QuenMarzelController.clap" \
    "$1/QuenMarzelController.exe" "$1/qmctl.exe"
  zip_folder "$package"
}
making windows-x86 && windows_package build-win32 windows-x86
making windows-x64 && windows_package build-win64 windows-x64

# The native build keeps its debugging information; the packaged copies leave it behind. The
# stand-alone program's desktop entry goes with it.
if making linux; then
linux="$name-linux-x86_64"
mkdir -p "$work/linux-stripped"
for file in "${linux_files[@]}"; do
  strip --strip-unneeded -o "$work/linux-stripped/$file" "build/$file" || fail "stripping $file"
done
mkdir -p "$work/$linux/$(dirname "$(vst3_module x86_64-linux so)")"
strip --strip-unneeded -o "$work/$linux/$(vst3_module x86_64-linux so)" "build/$(vst3_module x86_64-linux so)" ||
  fail "stripping the VST3 module"
# The LV2 bundle goes whole, as a folder, its module stripped like the others.
mkdir -p "$work/linux-stripped/$lv2_bundle"
cp "build/$lv2_bundle/manifest.ttl" "build/$lv2_bundle/QuenMarzelController.ttl" "$work/linux-stripped/$lv2_bundle/"
strip --strip-unneeded -o "$work/linux-stripped/$lv2_bundle/QuenMarzelController.so" \
  "build/$lv2_bundle/QuenMarzelController.so" || fail "stripping the LV2 module"
stage_folder "$work/$linux" "${linux_files[@]/#/$work/linux-stripped/}" "$work/linux-stripped/$lv2_bundle" \
  packaging/quenmarzel-controller.desktop
(cd "$work" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" \
   -cf - "$linux" | gzip -n -9 >"$dist/$linux.tar.gz")
fi

# The installer takes both DLLs, the 64-bit programs and the same documents.
if making installer; then
installer="$work/installer"
mkdir -p "$installer/x86" "$installer/x64"
cp build-win32/QuenMarzelController.dll "$installer/x86/"
cp build-win64/QuenMarzelController.dll build-win64/QuenMarzelController.clap "$installer/x64/"
cp -r build-win32/QuenMarzelController.vst3 "$installer/x86/"
cp -r build-win64/QuenMarzelController.vst3 "$installer/x64/"
stage_folder "$installer" build-win64/qmctl.exe build-win64/QuenMarzelController.exe
# The installer also gives the guide as a web page, which Windows opens with a double click.
bash packaging/guide-html.sh docs/user-guide.md >"$installer/guide/user-guide.html" || fail "the guide's web page"
makensis -V2 -DVERSION="$version" -DSTAGE="$installer" -DOUTFILE="$dist/$name-setup.exe" \
  packaging/installer.nsi >"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log" >&2; fail "makensis"; }
fi

# The sums of every package in dist/, in the order the packages are listed above.
sums=()
for file in "$name-windows-x86.zip" "$name-windows-x64.zip" "$name-linux-x86_64.tar.gz" "$name-setup.exe"; do
  [[ -f $dist/$file ]] && sums+=("$file")
done
(cd "$dist" && sha256sum "${sums[@]}" >SHA256SUMS)
echo "   packages in dist/:"
(cd "$dist" && ls -l --time-style=+ | awk 'NR > 1 {printf "     %9d  %s\n", $5, $NF}')
