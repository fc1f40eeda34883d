#!/usr/bin/env bash
# Makes the release packages in dist/ from the builds the test command leaves behind:
#   QuenMarzelController-<version>-windows-x86.zip     (build-win32: DLL, CLAP module, stand-alone program
#                                                        QuenMarzelController.exe, qmctl.exe)
#   QuenMarzelController-<version>-windows-x64.zip     (build-win64: the same, 64-bit)
#   QuenMarzelController-<version>-linux-x86_64.tar.gz (build: the one-file plug-in, the
#                                                        stand-alone program quenmarzel-controller
#                                                        and qmctl, with our layer if the programs
#                                                        need it)
#   QuenMarzelController-<version>-setup.exe           (the Windows installer, both DLLs, the
#                                                        64-bit program and qmctl)
# Each archive unpacks into one folder named after it, holding the program files, LICENSE,
# THIRD-PARTY-NOTICES, guide/ (the user guide and its pictures) and SHA256SUMS for all of
# them; dist/SHA256SUMS lists the four packages. The version comes from the VERSION file.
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

for tool in zip makensis readelf strip sha256sum; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
need() { [[ -f $1 ]] || fail "$1 is missing: $2"; }
need build/QuenMarzelController.so "build it with the native build (scripts/test.sh)"
need build/QuenMarzelController.clap "build it with the native build (scripts/test.sh)"
need build/qmctl "build it with the native build (scripts/test.sh)"
need build/quenmarzel-controller "build it with the native build (scripts/test.sh)"
for dir in build-win32 build-win64; do
  need "$dir/QuenMarzelController.dll" "run scripts/${dir#build-}-test.sh"
  need "$dir/QuenMarzelController.clap" "run scripts/${dir#build-}-test.sh"
  need "$dir/qmctl.exe" "run scripts/${dir#build-}-test.sh"
  need "$dir/QuenMarzelController.exe" "run scripts/${dir#build-}-test.sh"
done
bash scripts/check-dll.sh build-win32/QuenMarzelController.dll i386 >/dev/null || fail "the 32-bit DLL"
bash scripts/check-dll.sh build-win64/QuenMarzelController.dll x86-64 >/dev/null || fail "the 64-bit DLL"
bash scripts/check-dll.sh build-win32/QuenMarzelController.clap i386 clap_entry >/dev/null || fail "the 32-bit CLAP module"
bash scripts/check-dll.sh build-win64/QuenMarzelController.clap x86-64 clap_entry >/dev/null || fail "the 64-bit CLAP module"

# The Linux files may need only the system libraries THIRD-PARTY-NOTICES names: the plug-in
# must be one file a musician copies into a folder. The programs (qmctl and the stand-alone
# program) may also need our Win32 layer, which then goes beside them (they find it there),
# until they carry the layer inside.
linux_system='^(libcairo\.so\.2|libpixman-1\.so\.0|libpng16\.so\.16|libz\.so\.1|libfreetype\.so\.6|libfontconfig\.so\.1|libX11\.so\.6|libXext\.so\.6|libasound\.so\.2|libdbus-1\.so\.3|libstdc\+\+\.so\.6|libgcc_s\.so\.1|libm\.so\.6|libc\.so\.6|ld-linux-x86-64\.so\.2)$'
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
linux_programs=(qmctl quenmarzel-controller)
linux_files=(QuenMarzelController.so QuenMarzelController.clap "${linux_programs[@]}")
for module in QuenMarzelController.so QuenMarzelController.clap; do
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

# Pictures the guide shows, found from its image links.
mapfile -t pictures < <(grep -o '!\[[^]]*\]([^)]*)' docs/user-guide.md | sed 's/.*(\(.*\))/\1/' | sort -u)
for picture in "${pictures[@]}"; do need "docs/$picture" "the user guide shows it"; done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rm -rf "$dist"
mkdir -p "$dist"

# Fills one package folder: the given program files, the licences, the guide and the sums.
stage_folder() { # folder file...
  local folder="$1"; shift
  mkdir -p "$folder/guide"
  cp "$@" LICENSE THIRD-PARTY-NOTICES "$folder/"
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
  stage_folder "$work/$package" "$1/QuenMarzelController.dll" "$1/QuenMarzelController.clap" \
    "$1/QuenMarzelController.exe" "$1/qmctl.exe"
  zip_folder "$package"
}
windows_package build-win32 windows-x86
windows_package build-win64 windows-x64

# The native build keeps its debugging information; the packaged copies leave it behind.
linux="$name-linux-x86_64"
mkdir -p "$work/linux-stripped"
for file in "${linux_files[@]}"; do
  strip --strip-unneeded -o "$work/linux-stripped/$file" "build/$file" || fail "stripping $file"
done
stage_folder "$work/$linux" "${linux_files[@]/#/$work/linux-stripped/}"
(cd "$work" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" \
   -cf - "$linux" | gzip -n -9 >"$dist/$linux.tar.gz")

# The installer takes both DLLs, the 64-bit programs and the same documents.
installer="$work/installer"
mkdir -p "$installer/x86" "$installer/x64"
cp build-win32/QuenMarzelController.dll "$installer/x86/"
cp build-win64/QuenMarzelController.dll build-win64/QuenMarzelController.clap "$installer/x64/"
stage_folder "$installer" build-win64/qmctl.exe build-win64/QuenMarzelController.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$installer" -DOUTFILE="$dist/$name-setup.exe" \
  packaging/installer.nsi >"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log" >&2; fail "makensis"; }

(cd "$dist" && sha256sum "$name-windows-x86.zip" "$name-windows-x64.zip" "$name-linux-x86_64.tar.gz" \
   "$name-setup.exe" >SHA256SUMS)
echo "   packages in dist/:"
(cd "$dist" && ls -l --time-style=+ | awk 'NR > 1 {printf "     %9d  %s\n", $5, $NF}')
