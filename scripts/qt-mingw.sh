#!/usr/bin/env bash
# Qt for 64-bit Windows, cross-built once per machine from Debian's own source
# of the Qt the host uses, so that the Windows program is built against the
# same Qt version as the Linux one, from nothing but Debian's packages.
#
#   bash scripts/qt-mingw.sh          build when missing; print the prefix
#   bash scripts/qt-mingw.sh --cached print the prefix when it is built, or
#                                     exit with 1 (builds nothing)
#
# The result is a static qtbase (Core, Gui, Widgets, PrintSupport and the
# Windows platform plugin; no tests, examples, SQL, network, D-Bus or OpenGL)
# for x86_64-w64-mingw32, using the host Qt's tools (moc, rcc, uic). It lives
# in a cache folder outside the tree, keyed by the Qt version and the options
# below, and is reused while that folder is complete:
#   ${NALF_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/nalf_it}/qt-<version>-mingw-<key>
# On an idle two-core machine it takes 35 to 40 minutes and about 3 GB of disk
# while building (the source and the build folder are removed afterwards); the
# installed Qt takes about 100 MB. The last line printed is the prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

say() { echo "qt-mingw: $*" >&2; }
die() { say "$*"; exit 1; }

# shellcheck source=lib/install.sh
. scripts/lib/install.sh
nalf_install qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix cmake ninja-build \
  perl xz-utils ca-certificates

# The host Qt decides the version: the cross-built one must match its tools.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
upstream=${version%%-*}   # 6.4.2+dfsg
upstream=${upstream%%+*}  # 6.4.2

configure_options=(
  -release -static -static-runtime
  -nomake tests -nomake examples
  -no-dbus -no-opengl -no-icu -no-freetype -no-fontconfig
  -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz
  -no-feature-sql -no-feature-network -no-feature-testlib
  -no-feature-concurrent -no-feature-xml
  # Debian's source leaves out the Windows tablet library.
  -no-feature-tabletevent
)
key=$(printf '%s\n' "$version" "${configure_options[@]}" | sha256sum | cut -c1-12)
cache=${NALF_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/nalf_it}
prefix=$cache/qt-$upstream-mingw-$key

if [ "${1:-}" = --cached ]; then
  [ -f "$prefix/.complete" ] || exit 1
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build at a time: a second caller waits for the first one's result.
exec 9>"$prefix.lock"
if ! flock -n 9; then
  say "another build of this Qt is running; waiting for it"
  flock 9
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$cache/qt-$upstream-mingw-$key.build
rm -rf "$work" "$prefix"
mkdir -p "$work"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# Debian's source package, through a private apt configuration: the same
# archives as the system's binary packages, as deb-src, with the lists kept
# in the work folder, so that the system's sources stay as they are.
say "downloading the source of qt6-base $version"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
: >"$work/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$work/apt/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
done
apt_private=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list"
  -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
  -o "Debug::NoLocking=1"
)
if ! apt-get "${apt_private[@]}" -qq update >"$work/apt.log" 2>&1; then
  cat "$work/apt.log" >&2
  die "cannot read the source package lists (apt-get update failed)"
fi
mkdir -p "$work/src"
if ! (cd "$work/src" && apt-get "${apt_private[@]}" -qq source --download-only "qt6-base=$version") \
    >>"$work/apt.log" 2>&1; then
  cat "$work/apt.log" >&2
  die "cannot download the source of qt6-base $version"
fi

# apt checked the files against the signed index; check them against the
# .dsc as well, as dpkg-source would.
dsc=$(ls "$work/src"/qt6-base_*.dsc)
orig=
while read -r sum size name; do
  [ -n "$name" ] || continue
  [ -f "$work/src/$name" ] || die "$name, listed in $(basename "$dsc"), was not downloaded"
  [ "$(stat -c %s "$work/src/$name")" = "$size" ] || die "$name: wrong size"
  echo "$sum  $work/src/$name" | sha256sum -c --quiet - || die "$name: checksum mismatch"
  case "$name" in *.orig.tar.*) orig=$name ;; esac
done < <(awk '/^Checksums-Sha256:/ {on=1; next} /^[^ ]/ {on=0} on {print $1, $2, $3}' "$dsc")
[ -n "$orig" ] || die "no upstream tarball in $(basename "$dsc")"
say "source verified: $orig"
tar -xf "$work/src/$orig" -C "$work/src"
srcdir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qtbase*' -print -quit)
[ -n "$srcdir" ] || die "the tarball holds no qtbase folder"

# The project's MinGW toolchain, except that packages (the host Qt's CMake
# files) are looked for outside the MinGW sysroot too.
cat >"$work/toolchain.cmake" <<EOF
include("$root/cmake/mingw-w64-x86_64.cmake")
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
EOF

say "configuring (log: $work/build.log)"
mkdir -p "$work/build"
if ! (cd "$work/build" && "$srcdir/configure" -prefix "$prefix" "${configure_options[@]}" \
      -qt-host-path /usr -- -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  die "configure failed"
fi

say "building: about 900 steps, 35 to 40 minutes on two idle cores"
jobs=$(nproc)
( cd "$work/build" && nice -n 19 ninja -j "$jobs" ) >>"$work/build.log" 2>&1 &
builder=$!
last=
while kill -0 "$builder" 2>/dev/null; do
  sleep 30
  step=$(grep -o '^\[[0-9]*/[0-9]*\]' "$work/build.log" | tail -n1 || true)
  if [ -n "$step" ] && [ "$step" != "$last" ]; then
    say "building $step"
    last=$step
  fi
done
if ! wait "$builder"; then
  grep -B2 -A20 -m1 'FAILED:' "$work/build.log" >&2 || tail -n 40 "$work/build.log" >&2
  die "build failed"
fi
(cd "$work/build" && cmake --install . >>"$work/build.log" 2>&1) || die "install failed"
printf '%s\n' "qt6-base $version" "${configure_options[@]}" >"$prefix/.complete"
say "done: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
