#!/usr/bin/env bash
# The Debian package and the portable archive in dist/ (scripts/package.sh),
# checked as a user would meet them; each CHECK is a ctest entry of the
# release build (tests/package/CMakeLists.txt):
#   checks.sh unpack             (fixture) both unpacked into the scratch folder
#   checks.sh one-of-each        dist/ holds one .deb and one .tar.gz
#   checks.sh same-version       one version in CMakeLists.txt, the package,
#                                its changelog and metainfo
#   checks.sh files              the programs, desktop files, icons, manuals
#                                and licence in the package
#   checks.sh depends            it depends on fonts-liberation and on the Qt
#                                libraries it links
#   checks.sh desktop-file | appstream | lintian | apt
#                                the validators and apt's resolver
#   checks.sh entry              desktop entry, icon and metadata name one
#                                another
#   checks.sh copyright          the copyright file holds LICENSE in Debian's
#                                form
#   checks.sh batch deb|portable the package's or the archive's nalf_it-batch
#                                computes the sample case
#   checks.sh power deb|portable the same for nalf_it-power's published power
#   checks.sh agrees             the package's nalf_it-batch agrees with the
#                                build's to the last digit, refusals included
#   checks.sh installed USER     the package's NALF_it as installed in
#                                /usr/bin (a private mount namespace; root
#                                only, else skipped with 77), run by root or
#                                by the unprivileged 'nobody', driven along
#                                the end-to-end driver's road, keeping its
#                                figures in the user's data folder; /usr/bin
#                                gains nothing
#   checks.sh portable-layout    one top folder, the programs alone in bin/
#   checks.sh portable-window    the archive's NALF_it, unpacked into a folder
#                                with a space, driven along the road, keeping
#                                its figures beside itself
# The tests set NALF_SOURCE_DIR, NALF_SCRATCH (the unpacked packages),
# NALF_HOST_BUILD_DIR (the Linux build whose nalf_it-batch and driver
# nalf_e2e_drive the fixture "host" builds) and NALF_DISPLAY_DIR (the fixture
# "display": a private X server). The exit status is the verdict.
set -euo pipefail
cd "$NALF_SOURCE_DIR"
debs=(dist/nalf-it_*.deb)
tgzs=(dist/NALF_it-*-linux-*.tar.gz)
deb=${debs[0]}
tgz=${tgzs[0]}
app_id=io.github.nalf_it.NALF_it
root=$NALF_SCRATCH/root
portable="$NALF_SCRATCH/any folder"
top=$(tar -tzf "$tgz" | sed -n "1s|/.*||p")
host_batch=$NALF_HOST_BUILD_DIR/src/nalf_it-batch
drive=$NALF_HOST_BUILD_DIR/tests/e2e/nalf_e2e_drive

fail() { echo "$*"; exit 1; }

# The worksheet's first case: t = 2.598 with 19 df, p 0.01766 and 0.00883,
# 0.883074% of controls with a larger gap.
computes_sample() {
  local out
  out=$(printf 'mean_x,sd_x,mean_y,sd_y,r,n,x,y\n100,15,50,10,0.6,20,70,55\n' | "$1") || fail "exit status $?"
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

# The power command's published value: a deficit of 2 SDs, 10 controls,
# alpha .1 one-tailed, random case: power 0.7039033.
computes_power() {
  local out
  out=$("$1" --test deficit --effect-x -2 --n 10 --alpha 0.1) || fail "exit status $?"
  echo "$out"
  echo "$out" | awk -F, 'NR == 2 { ok = sprintf("%.7f", $10) == "0.7039033" } END { exit !(ok && NR == 2) }'
}

# programs deb|portable: the folder that holds the programs.
programs() {
  case $1 in
    deb) echo "$root/usr/bin" ;;
    portable) echo "$portable/$top/bin" ;;
    *) fail "no package $1" ;;
  esac
}

# A home of its own for one user of the program, with a folder out/ for the
# driver's reports and logs; owned by 'nobody' for $1 = nobody.
new_home() {
  local home
  home=$(mktemp -d "$NALF_SCRATCH/home.XXXXXX")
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
  local user=$1 home=$2 data=$3 exe=$4 as=() display
  shift 4
  display=$(cat "$NALF_DISPLAY_DIR/display.name")
  [ "$user" != nobody ] || as=(setpriv --reuid 65534 --regid 65534 --clear-groups)
  (cd "$home" && "$drive" "$display" --out "$home/out" --data "$data" -- "$@" "${as[@]}" \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$display" \
    QT_QPA_PLATFORM=xcb LC_ALL=C CUPS_SERVER="$home/no-cups.sock" "$exe")
}

case $1 in
  unpack)
    rm -rf "$NALF_SCRATCH"
    mkdir -p "$root" "$portable"
    dpkg-deb -x "$deb" "$root"
    tar -xzf "$tgz" -C "$portable"
    # 'nobody' reaches the package's programs.
    chmod 755 "$NALF_SCRATCH" "$root"
    ;;

  one-of-each)
    [ ${#debs[@]} -eq 1 ] && [ -f "$deb" ] && [ ${#tgzs[@]} -eq 1 ] && [ -f "$tgz" ] ||
      fail "expected one .deb and one .tar.gz in dist/: ${debs[*]} ${tgzs[*]}"
    ;;

  same-version)
    project=$(sed -n 's/^project(NALF_it VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    deb_version=$(dpkg-deb -f "$deb" Version)
    changelog=$(dpkg-parsechangelog -l packaging/changelog -S Version)
    release=$(grep -m1 -o '<release version="[^"]*"' packaging/$app_id.metainfo.xml | cut -d'"' -f2)
    echo "CMakeLists.txt $project, package $deb_version, changelog $changelog, metainfo $release"
    [ -n "$project" ] && [ "$deb_version" = "$project" ] && [ "$changelog" = "$project" ] &&
      [ "$release" = "$project" ]
    ;;

  files)
    missing=0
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
    exit $missing
    ;;

  depends)
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "$depends"
    grep -E '(^|, )fonts-liberation(,|$)' <<<"$depends" >/dev/null && grep 'libqt6widgets6' <<<"$depends" >/dev/null
    ;;

  desktop-file) desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ;;
  appstream) appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ;;
  lintian) lintian --fail-on error "$deb" ;;
  apt) apt-get install --simulate -qq "./$deb" ;;

  # The desktop entry starts a program of the package and shows its icon; the
  # metadata names the entry.
  entry)
    desktop=$root/usr/share/applications/$app_id.desktop
    metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -x "$root/usr/bin/$exec" ] || fail "Exec=$exec is not in /usr/bin"
    [ "$icon" = "$app_id" ] || fail "Icon=$icon is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
      fail "metainfo launches no $app_id.desktop"
    grep -q "<id>$app_id</id>" "$metainfo"
    ;;

  # /usr/share/doc/nalf-it/copyright carries LICENSE's permission text word for word.
  copyright)
    copyright=$root/usr/share/doc/nalf-it/copyright
    grep -qx 'License: Expat' "$copyright" &&
      grep -qxF "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" "$copyright" &&
      diff <(sed -n '/^License: Expat/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
        <(sed -n '/^Permission is hereby granted/,$p' LICENSE)
    ;;

  batch) computes_sample "$(programs "$2")/nalf_it-batch" ;;
  power) computes_power "$(programs "$2")/nalf_it-power" ;;

  # The packaged binaries are built apart from the tested ones: both must
  # agree to the last digit, refusals included.
  agrees)
    cases=$(mktemp)
    trap 'rm -f "$cases"' EXIT
    printf '%s\n' 100,15,50,10,0.6,20,70,55 "0.001,1e-3,12345.678,999,-0.95,3,7,-7" \
      "50,10,50,10,0.99,1000000,80,20" "1,2,3,4,0.5,10,5,6" "100,15,50,10,1.5,20,70,55" \
      "100,0,50,10,0.6,20,70,55" "abc,15,50,10,0.6,20,70,55" "100;15" >"$cases"
    diff <("$host_batch" "$cases") <("$root/usr/bin/nalf_it-batch" "$cases")
    ;;

  # Installed, the program keeps its figures in the user's data folder whoever
  # runs it, root included, and the next start restores them. A private mount
  # namespace lays the package's /usr/bin over the system's, and whatever the
  # program writes into /usr/bin lands in a folder of the check's instead, so
  # that the check sees it and the system's /usr/bin stays as it is.
  installed)
    user=$2
    [ "$(id -u)" -eq 0 ] || { echo "skipped: a private mount namespace needs root"; exit 77; }
    home=$(new_home "$user")
    gained=$home/usr-bin-gained
    mkdir -p "$gained" "$home/usr-bin-work"
    take_road "$user" "$home" "$home/.local/share/NALF_it/nalf_it.txt" /usr/bin/NALF_it \
      unshare -m --propagation private sh -c 'mount -t overlay overlay \
        -o "lowerdir=$1:/usr/bin,upperdir=$2,workdir=$3" /usr/bin && shift 3 && exec "$@"' \
      sh "$root/usr/bin" "$gained" "$home/usr-bin-work"
    [ -z "$(ls -A "$gained")" ] || fail "/usr/bin gained: $(ls -A "$gained")"
    ;;

  # The portable archive: one top folder with bin/ for the programs.
  portable-layout)
    [ "$(tar -tzf "$tgz" | cut -d/ -f1 | sort -u)" = "$top" ] || fail "more than one top folder"
    [ "$(LC_ALL=C ls "$portable/$top/bin")" = "$(printf 'NALF_it\nNALF_it-analisi\nnalf_it-batch\nnalf_it-power')" ] ||
      fail "bin/ holds: $(ls "$portable/$top/bin")"
    for program in NALF_it NALF_it-analisi nalf_it-batch nalf_it-power; do
      [ -x "$portable/$top/bin/$program" ] || fail "bin/$program is not executable"
    done
    ;;

  # A program run from a folder of its own keeps its figures beside itself.
  portable-window)
    exe=$portable/$top/bin/NALF_it
    take_road "$(id -un)" "$(new_home "$(id -un)")" "$(dirname "$exe")/nalf_it.txt" "$exe"
    ;;

  *)
    echo "usage: $0 CHECK [ARG] (see the comment at the top)" >&2
    exit 2
    ;;
esac
