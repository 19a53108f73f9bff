# Sourced by the scripts: nalf_install PACKAGE... installs the Debian
# packages that are missing (apt-get, as root) and says nothing when every
# one is in place. nalf_as_root COMMAND... runs a command as root: directly
# when the script already runs as root, through sudo otherwise.
nalf_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

nalf_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}" >&2
  nalf_as_root apt-get update -qq
  # Through env: sudo would drop a variable set in front of it.
  nalf_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
