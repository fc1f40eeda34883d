#!/usr/bin/env bash
# Installs the mingw-w64 cross toolchain and builds the static third-party prefix the Windows
# DLL links against: libpng, pixman and cairo from Debian's source packages, zlib from
# libz-mingw-w64-dev, GoogleTest from /usr/src/googletest. The prefix is cached outside the work
# tree, under $QMC_DEPS_CACHE (default /var/cache/quenmarzel-win32-deps)/<arch>-<key>/prefix,
# keyed by the source tarballs' hashes and this script's own hash, so a second run on the same
# machine, from any clone, only checks and returns.
# Usage: win32-deps.sh [i686|x86_64] (i686, the product's architecture, by default).
# Prints the prefix path on stdout; quiet otherwise unless something fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${QMC_DEPS_CACHE:-/var/cache/quenmarzel-win32-deps}"
arch="${1:-i686}"
case "$arch" in i686|x86_64) ;; *) echo "win32-deps: unknown architecture $arch" >&2; exit 2 ;; esac
host=$arch-w64-mingw32
jobs="$(nproc)"

die() { echo "win32-deps: $*" >&2; exit 1; }
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# Runs a command with its output kept aside; shows it only when the command fails.
quiet() {
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    die "failed: $*"
  fi
}

install_toolchain() {
  local a=${arch//_/-}
  local packages=(g++-mingw-w64-$a-posix gcc-mingw-w64-$a-posix mingw-w64-$a-dev
                  binutils-mingw-w64-$a libz-mingw-w64-dev cmake make pkg-config googletest
                  file)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  export DEBIAN_FRONTEND=noninteractive
  quiet apt-get update -qq
  quiet apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Debian's own source lists carry only binary entries here; add matching deb-src entries
# (same URIs, suites and keys) so apt-get source can fetch the tarballs.
enable_deb_src() {
  local src=/etc/apt/sources.list.d/debian.sources
  local srclist=/etc/apt/sources.list.d/qmc-deb-src.sources
  [[ -f $srclist ]] && return 0
  if [[ -f $src ]]; then
    sed -n '/^Types:/,/^$/p' "$src" | sed 's/^Types:.*/Types: deb-src/' >"$srclist"
  elif [[ -f /etc/apt/sources.list ]]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      >/etc/apt/sources.list.d/qmc-deb-src.list
  else
    die "no Debian apt source list found to derive deb-src entries from"
  fi
  quiet apt-get update -qq
}

# Fetches the upstream tarballs of the three source packages into $cache/src and checks each
# against the sha256 apt-cache showsrc publishes.
fetch_sources() {
  mkdir -p "$cache/src"
  local have=1 pkg
  for pkg in cairo pixman libpng1.6; do
    ls "$cache/src/${pkg}_"*.orig.tar.* >/dev/null 2>&1 || have=0
  done
  if ((have == 0)); then
    enable_deb_src
    (cd "$cache/src" && quiet apt-get source -qq --download-only --tar-only cairo pixman libpng1.6)
  fi
  local tarball name sum
  for tarball in "$cache/src/"*.orig.tar.*; do
    [[ $tarball == *.asc ]] && continue
    name="$(basename "$tarball")"
    sum="$(apt-cache showsrc "${name%%_*}" 2>/dev/null |
           awk -v n="$name" '/^Checksums-Sha256:/{s=1;next} /^[^ ]/{s=0} s && $3==n {print $1; exit}')"
    [[ -n $sum ]] || { enable_deb_src; sum="$(apt-cache showsrc "${name%%_*}" |
           awk -v n="$name" '/^Checksums-Sha256:/{s=1;next} /^[^ ]/{s=0} s && $3==n {print $1; exit}')"; }
    [[ -n $sum ]] || die "no published sha256 for $name"
    echo "$sum  $tarball" | sha256sum --quiet -c - || die "sha256 mismatch for $name"
  done
}

unpack() { # tarball-glob dest
  rm -rf "$2" && mkdir -p "$2"
  tar -xf $1 -C "$2" --strip-components=1
}

build_libpng() {
  unpack "$cache/src/libpng1.6_*.orig.tar.*" "$work/libpng"
  quiet cmake -S "$work/libpng" -B "$work/libpng/build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DQMC_WIN32_ARCH=$arch -DZLIB_INCLUDE_DIR=/usr/$host/include \
    -DZLIB_LIBRARY=/usr/$host/lib/libz.a
  quiet cmake --build "$work/libpng/build" -j"$jobs"
  quiet cmake --install "$work/libpng/build"
}

build_pixman() {
  unpack "$cache/src/pixman_*.orig.tar.*" "$work/pixman"
  (cd "$work/pixman" &&
   quiet ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared \
     --disable-openmp --disable-gtk --disable-libpng CFLAGS="-O2" &&
   quiet make -C pixman -j"$jobs" &&
   quiet make -C pixman install &&
   quiet make install-pkgconfigDATA)
}

build_cairo() {
  unpack "$cache/src/cairo_*.orig.tar.*" "$work/cairo"
  # The UTF-8 to UTF-16 helper is declared only for some backends, but cairo's own file-opening
  # helper calls it on every Windows build: declare it for _WIN32 too.
  sed -i 's/^#if CAIRO_HAS_WIN32_FONT || CAIRO_HAS_QUARTZ_FONT || CAIRO_HAS_PDF_OPERATORS$/& || defined(_WIN32)/' \
    "$work/cairo/src/cairoint.h"
  grep -q 'CAIRO_HAS_PDF_OPERATORS || defined(_WIN32)' "$work/cairo/src/cairoint.h" ||
    die "cairo: utf16 guard fix did not apply"
  # configure adds _FORTIFY_SOURCE, which makes the static archive need libssp on this target.
  sed -i 's/-Wp,-D_FORTIFY_SOURCE=2//g' "$work/cairo/configure"
  (cd "$work/cairo" &&
   quiet env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig" PKG_CONFIG_PATH= \
     CPPFLAGS="-I$prefix/include -I/usr/$host/include" \
     LDFLAGS="-L$prefix/lib" CFLAGS="-O2" \
     ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared \
       --enable-png --disable-xlib --disable-xcb --disable-xlib-xrender --disable-win32 \
       --disable-win32-font --disable-ft --disable-fc --disable-quartz --disable-quartz-font \
       --disable-ps --disable-pdf --disable-svg --disable-script --disable-interpreter \
       --disable-gobject --disable-pthread --disable-trace --disable-valgrind \
       --disable-full-testing --disable-gtk-doc --disable-symbol-lookup \
       --disable-egl --disable-glx --disable-wgl --disable-gl --disable-glesv2 --disable-glesv3 \
       --disable-drm --disable-directfb --disable-vg --disable-cogl --disable-tee --disable-xml &&
   quiet make -C src -j"$jobs" libcairo.la &&
   quiet make -C src install-libLTLIBRARIES install-cairoincludeHEADERS install-nodist_cairoincludeHEADERS \
     install-pkgconfigDATA)
  [[ -f $prefix/lib/libcairo.a ]] || die "cairo: libcairo.a was not installed"
}

build_googletest() {
  quiet cmake -S /usr/src/googletest -B "$work/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
    -DQMC_WIN32_ARCH=$arch -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF -DBUILD_SHARED_LIBS=OFF
  quiet cmake --build "$work/googletest" -j"$jobs"
  quiet cmake --install "$work/googletest"
}

install_toolchain
command -v $host-g++-posix >/dev/null || die "cross compiler $host-g++-posix not found after install"
fetch_sources

# The cache key: the tarballs' hashes plus this script and the toolchain file that build them.
key="$(cat "$cache/src/"*.orig.tar.* "$0" "$root/cmake/toolchain-mingw32.cmake" \
         /usr/src/googletest/CMakeLists.txt | sha256sum | cut -c1-16)"
dir="$cache/$arch-$key"
prefix="$dir/prefix"
if [[ -f $dir/done ]]; then
  echo "$prefix"
  exit 0
fi
work="$dir/work"
# Prefixes of this architecture built from other sources or by an older script are of no use.
find "$cache" -mindepth 1 -maxdepth 1 -type d -name "$arch-*" ! -name "$arch-$key" -exec rm -rf {} +
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
build_libpng
build_pixman
build_cairo
build_googletest
rm -rf "$work"
touch "$dir/done"
echo "$prefix"
