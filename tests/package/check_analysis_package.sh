#!/bin/bash
# NALF_it Analisi in the Linux packages: the Debian package and the portable
# archive carry the program, its desktop entry, icons, AppStream metadata and
# manual page; the entry and the metadata pass their validators and name one
# another; the packaged program starts and keeps running on the offscreen
# platform. Usage: check_analysis_package.sh [DEB [TARBALL]] (default: dist/).
set -uo pipefail
cd "$(dirname "$0")/../.."
deb=${1:-$(ls dist/nalf-it_*.deb 2>/dev/null | head -1)}
tarball=${2:-$(ls dist/NALF_it-*-linux-*.tar.gz 2>/dev/null | head -1)}
app_id=io.github.nalf_it.NALF_it_Analisi
failed=0
check() {
  local what=$1
  shift
  if out=$("$@" 2>&1); then
    echo "ok    $what"
  else
    echo "FAIL  $what"
    echo "$out" | sed 's/^/      /'
    failed=1
  fi
}
[ -f "$deb" ] || { echo "no Debian package (run scripts/package.sh)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/deb
dpkg-deb -x "$deb" "$root"

has_files() {
  local missing=0 f size
  for f in usr/bin/NALF_it-analisi usr/share/applications/$app_id.desktop \
    usr/share/metainfo/$app_id.metainfo.xml usr/share/icons/hicolor/scalable/apps/$app_id.svg \
    usr/share/man/man1/NALF_it-analisi.1.gz; do
    [ -f "$root/$f" ] || { echo "missing: /$f"; missing=1; }
  done
  for size in 16 22 24 32 48 64 128 256; do
    f=$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    file "$f" | grep "PNG image data, $size x $size," >/dev/null || { echo "not a $size-pixel PNG: $f"; missing=1; }
  done
  return $missing
}
check "the package has NALF_it Analisi, its entry, icons, metadata and manual" has_files
check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

entry_consistent() {
  local desktop=$root/usr/share/applications/$app_id.desktop exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -x "$root/usr/bin/$exec" ] || { echo "Exec=$exec is not in /usr/bin"; return 1; }
  [ "$icon" = "$app_id" ] || { echo "Icon=$icon is not $app_id"; return 1; }
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$root/usr/share/metainfo/$app_id.metainfo.xml" &&
    grep -q "<id>$app_id</id>" "$root/usr/share/metainfo/$app_id.metainfo.xml" &&
    grep -q "<binary>$exec</binary>" "$root/usr/share/metainfo/$app_id.metainfo.xml"
}
check "desktop entry, icon and metadata name one another" entry_consistent

manual_renders() {
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/NALF_it-analisi.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}
check "the manual page renders without warnings" manual_renders

# The packaged program, run from a scratch copy (so that its state lands
# there, not in the user's folder), is still running after two seconds.
starts() {
  local dir=$tmp/run pid
  mkdir -p "$dir"
  cp "$root/usr/bin/NALF_it-analisi" "$dir/"
  HOME=$dir XDG_DATA_HOME=$dir QT_QPA_PLATFORM=offscreen "$dir/NALF_it-analisi" >"$dir/log" 2>&1 &
  pid=$!
  sleep 2
  if ! kill -0 $pid 2>/dev/null; then
    cat "$dir/log"
    return 1
  fi
  kill $pid
  wait $pid 2>/dev/null
  return 0
}
check "the packaged NALF_it-analisi starts" starts

if [ -f "$tarball" ]; then
  in_archive() {
    local listing
    listing=$(tar tzf "$tarball")
    for f in bin/NALF_it-analisi share/applications/$app_id.desktop share/man/man1/NALF_it-analisi.1.gz; do
      echo "$listing" | grep -q "/$f\$" || { echo "missing from the archive: $f"; return 1; }
    done
  }
  check "the portable archive has NALF_it Analisi" in_archive
fi
exit $failed
