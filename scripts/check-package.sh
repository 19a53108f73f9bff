#!/usr/bin/env bash
# Builds the packages (scripts/package.sh) and checks them as a user would meet
# them: the Debian package passes lintian, desktop-file-validate and
# appstreamcli, apt can resolve its dependencies, and its programs compute:
# NALF_it as installed in /usr/bin (a private mount namespace), run by root
# and by an unprivileged user, keeping its figures in the user's data folder
# and adding nothing to /usr/bin; the portable archive, unpacked into a
# folder with a space, keeping them beside itself. The windows are driven on
# a private X server along the road of the end-to-end tests' driver
# (nalf_e2e_drive: figures, "Calcola", the results saved, "Esci", then the
# figures restored at the next start), which the Windows checks take too.
# Needs what `bash scripts/setup.sh --test` installs. Ends with
# "packages: N passed, M failed" and fails when any check did.
set -uo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh

bash scripts/package.sh || { echo "packages: 0 passed, 1 failed"; exit 1; }

passed=0
failed=0
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# check NAME COMMAND...: runs the command, counts it, shows its output on failure.
check() {
  local name=$1
  shift
  if "$@" >"$tmp/out" 2>&1; then
    echo "ok    $name"
    passed=$((passed + 1))
  else
    echo "FAIL  $name"
    sed 's/^/      /' "$tmp/out" | tail -40
    failed=$((failed + 1))
  fi
}

debs=(dist/nalf-it_*.deb)
tgzs=(dist/NALF_it-*.tar.gz)
deb=${debs[0]}
tgz=${tgzs[0]}
app_id=io.github.nalf_it.NALF_it
root=$tmp/root
dpkg-deb -x "$deb" "$root"

one_of_each() {
  [ ${#debs[@]} -eq 1 ] && [ -f "$deb" ] && [ ${#tgzs[@]} -eq 1 ] && [ -f "$tgz" ] ||
    { echo "expected one .deb and one .tar.gz in dist/: ${debs[*]} ${tgzs[*]}"; return 1; }
}
check "dist/ holds one .deb and one .tar.gz" one_of_each

same_version() {
  local project deb_version changelog release
  project=$(sed -n 's/^project(NALF_it VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  deb_version=$(dpkg-deb -f "$deb" Version)
  changelog=$(dpkg-parsechangelog -l packaging/changelog -S Version)
  release=$(grep -m1 -o '<release version="[^"]*"' packaging/$app_id.metainfo.xml | cut -d'"' -f2)
  echo "CMakeLists.txt $project, package $deb_version, changelog $changelog, metainfo $release"
  [ -n "$project" ] && [ "$deb_version" = "$project" ] && [ "$changelog" = "$project" ] &&
    [ "$release" = "$project" ]
}
check "one version in CMakeLists.txt, the package, its changelog and metainfo" same_version

has_files() {
  local missing=0 f
  for f in usr/bin/NALF_it usr/bin/nalf_it-batch usr/bin/nalf_it-power \
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$app_id.svg \
    usr/share/man/man1/NALF_it.1.gz usr/share/man/man1/nalf_it-batch.1.gz usr/share/man/man1/nalf_it-power.1.gz \
    usr/share/doc/nalf-it/copyright usr/share/doc/nalf-it/changelog.gz; do
    [ -f "$root/$f" ] || { echo "missing: /$f"; missing=1; }
  done
  for size in 16 22 24 32 48 64 128 256; do
    f=usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    if [ ! -f "$root/$f" ]; then
      echo "missing: /$f"
      missing=1
    elif ! file "$root/$f" | grep "PNG image data, $size x $size," >/dev/null; then
      file "$root/$f"
      missing=1
    fi
  done
  return $missing
}
check "the package has the programs, the desktop files, icons, manuals and licence" has_files

depends_on_fonts() {
  dpkg-deb -f "$deb" Depends | tee /dev/stderr | grep -E '(^|, )fonts-liberation(,|$)' >/dev/null &&
    dpkg-deb -f "$deb" Depends | grep 'libqt6widgets6' >/dev/null
}
check "it depends on fonts-liberation and on the Qt libraries it links" depends_on_fonts

check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

# The desktop entry starts a program of the package and shows its icon; the
# metadata names the entry.
entry_consistent() {
  local desktop=$root/usr/share/applications/$app_id.desktop exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -x "$root/usr/bin/$exec" ] || { echo "Exec=$exec is not in /usr/bin"; return 1; }
  [ "$icon" = "$app_id" ] || { echo "Icon=$icon is not $app_id"; return 1; }
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$root/usr/share/metainfo/$app_id.metainfo.xml" || { echo "metainfo launches no $app_id.desktop"; return 1; }
  grep -q "<id>$app_id</id>" "$root/usr/share/metainfo/$app_id.metainfo.xml"
}
check "desktop entry, icon and metadata name one another" entry_consistent

# /usr/share/doc/nalf-it/copyright carries LICENSE's permission text word for word.
copyright_matches() {
  local copyright=$root/usr/share/doc/nalf-it/copyright
  grep -qx 'License: Expat' "$copyright" &&
    grep -qxF "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" "$copyright" &&
    diff <(sed -n '/^License: Expat/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
      <(sed -n '/^Permission is hereby granted/,$p' LICENSE)
}
check "the copyright file holds LICENSE in Debian's form" copyright_matches

check "lintian reports no error" lintian --fail-on error "$deb"
check "apt resolves the package's dependencies" apt-get install --simulate -qq "./$deb"

# --- The programs -------------------------------------------------------------
# The worksheet's first case: t = 2.598 with 19 df, p 0.01766 and 0.00883,
# 0.883074% of controls with a larger gap.
sample='mean_x,sd_x,mean_y,sd_y,r,n,x,y\n100,15,50,10,0.6,20,70,55\n'

computes_sample() {
  local batch=$1 out
  out=$(printf "$sample" | "$batch") || { echo "exit status $?"; return 1; }
  echo "$out"
  echo "$out" | awk -F, '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    NR == 2 {
      got = sprintf("%s %.3f %.3f %.3f %d %.5f %.5f %.6f", $col["line"], $col["z_x"], $col["z_y"],
                    $col["t"], $col["df"], $col["p_two_tailed"], $col["p_one_tailed"],
                    $col["percent_larger"])
      want = "2 -2.000 0.500 2.598 19 0.01766 0.00883 0.883074"
      if (got != want) { print "got  " got; print "want " want; exit 1 }
      ok = 1
    }
    END { exit !(ok && NR == 2) }'
}
check "the package's nalf_it-batch computes the sample case" computes_sample "$root/usr/bin/nalf_it-batch"

# The power command's published value: a deficit of 2 SDs, 10 controls,
# alpha .1 one-tailed, random case: power 0.7039033.
computes_power() {
  local out
  out=$("$1" --test deficit --effect-x -2 --n 10 --alpha 0.1) || { echo "exit status $?"; return 1; }
  echo "$out"
  echo "$out" | awk -F, 'NR == 2 { ok = sprintf("%.7f", $10) == "0.7039033" } END { exit !(ok && NR == 2) }'
}
check "the package's nalf_it-power computes the published power" computes_power "$root/usr/bin/nalf_it-power"

# The packaged binaries are built apart from the tested ones: when build/ has
# the batch command (the test command has just built it), both must agree to
# the last digit, refusals included.
agrees_with_build() {
  local cases=$tmp/cases.csv
  printf '%s\n' 100,15,50,10,0.6,20,70,55 "0.001,1e-3,12345.678,999,-0.95,3,7,-7" \
    "50,10,50,10,0.99,1000000,80,20" "1,2,3,4,0.5,10,5,6" "100,15,50,10,1.5,20,70,55" \
    "100,0,50,10,0.6,20,70,55" "abc,15,50,10,0.6,20,70,55" "100;15" >"$cases"
  diff <("build/src/nalf_it-batch" "$cases") <("$root/usr/bin/nalf_it-batch" "$cases")
}
if [ -x build/src/nalf_it-batch ]; then
  check "the package's nalf_it-batch agrees with build/'s" agrees_with_build
fi

# The windows are driven along the end-to-end driver's road (nalf_e2e_drive of
# the build in build/), on a private X server; -displayfd picks a free display.
[ -f build/build.ninja ] || cmake --preset default >/dev/null
if ! cmake --build build --target nalf_e2e_drive >"$tmp/driver.log" 2>&1; then
  cat "$tmp/driver.log"
  echo "packages: $passed passed, $((failed + 1)) failed"
  exit 1
fi
drive=$PWD/build/tests/e2e/nalf_e2e_drive
# shellcheck source=lib/xvfb.sh
. scripts/lib/xvfb.sh
nalf_start_xvfb "$tmp"

# A home of its own for one user of the program, with a folder out/ for the
# driver's reports and logs; owned by 'nobody' for $1 = nobody.
new_home() {
  local home
  home=$(mktemp -d "$tmp/home.XXXXXX")
  mkdir -m 700 "$home/runtime"
  mkdir "$home/out"
  [ "$1" != nobody ] || chown -R 65534:65534 "$home"
  echo "$home"
}

# take_road USER HOME DATA EXE [LAUNCHER...]: the driver's road with the
# program EXE, started through LAUNCHER (a command that runs what follows it)
# as a user would start it (a clean environment, the home HOME, another
# working folder), as root or as the unprivileged 'nobody'; DATA is where its
# figures must be kept.
take_road() {
  local user=$1 home=$2 data=$3 exe=$4 as=()
  shift 4
  [ "$user" != nobody ] || as=(setpriv --reuid 65534 --regid 65534 --clear-groups)
  (cd "$home" && "$drive" "$display" --out "$home/out" --data "$data" -- "$@" "${as[@]}" \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$display" \
    QT_QPA_PLATFORM=xcb LC_ALL=C CUPS_SERVER="$home/no-cups.sock" "$exe")
}

# The package's programs as installed, in /usr/bin: a private mount namespace
# lays the package's /usr/bin over the system's, and whatever the program
# writes into /usr/bin lands in $tmp/usr-bin-gained instead, so that the
# check sees it and the system's /usr/bin stays as it is.
as_installed=(unshare -m --propagation private sh -c 'mount -t overlay overlay \
  -o "lowerdir=$1:/usr/bin,upperdir=$2,workdir=$3" /usr/bin && shift 3 && exec "$@"' \
  sh "$root/usr/bin" "$tmp/usr-bin-gained" "$tmp/usr-bin-work")
usr_bin_gained_nothing() {
  local gained
  gained=$(ls -A "$tmp/usr-bin-gained")
  [ -z "$gained" ] || { echo "/usr/bin gained: $gained"; return 1; }
}

# Installed, the program keeps its figures in the user's data folder whoever
# runs it, root included, and the next start restores them; /usr/bin gains
# nothing.
installed_keeps_figures_in_user_folder() {
  local user=$1 home
  home=$(new_home "$user")
  rm -rf "$tmp/usr-bin-gained" "$tmp/usr-bin-work"
  mkdir -p "$tmp/usr-bin-gained" "$tmp/usr-bin-work"
  take_road "$user" "$home" "$home/.local/share/NALF_it/nalf_it.txt" /usr/bin/NALF_it "${as_installed[@]}" &&
    usr_bin_gained_nothing
}
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$tmp" "$root"
  check "the installed /usr/bin/NALF_it, run by root, keeps its figures in root's data folder; /usr/bin gains nothing" \
    installed_keeps_figures_in_user_folder root
  check "the installed /usr/bin/NALF_it, run by an unprivileged user, keeps its figures in the user's data folder" \
    installed_keeps_figures_in_user_folder nobody
else
  echo "skip  the installed /usr/bin/NALF_it (a private mount namespace needs root)"
fi

# A program run from a folder of its own keeps its figures beside itself.
computes_beside_itself() {
  local exe=$1 home
  home=$(new_home "$(id -un)")
  take_road "$(id -un)" "$home" "$(dirname "$exe")/nalf_it.txt" "$exe"
}

# The portable archive: one top folder with bin/ for the programs, unpacked
# into a folder whose name has a space.
portable="$tmp/any folder"
mkdir -p "$portable"
tar -xzf "$tgz" -C "$portable"
top=$(tar -tzf "$tgz" | sed -n "1s|/.*||p")
portable_layout() {
  [ "$(tar -tzf "$tgz" | cut -d/ -f1 | sort -u)" = "$top" ] || { echo "more than one top folder"; return 1; }
  [ -x "$portable/$top/bin/NALF_it" ] && [ -x "$portable/$top/bin/nalf_it-batch" ] &&
    [ -x "$portable/$top/bin/nalf_it-power" ] &&
    [ "$(ls "$portable/$top/bin")" = "$(printf 'NALF_it\nnalf_it-batch\nnalf_it-power')" ]
}
check "the portable archive has one top folder and the programs alone in its bin/" portable_layout
check "the portable nalf_it-batch computes the sample case" computes_sample "$portable/$top/bin/nalf_it-batch"
check "the portable nalf_it-power computes the published power" computes_power "$portable/$top/bin/nalf_it-power"
check "the portable NALF_it computes and saves under Xvfb, keeping its figures beside itself" \
  computes_beside_itself "$portable/$top/bin/NALF_it"

echo "packages: $passed passed, $failed failed"
((failed == 0))
