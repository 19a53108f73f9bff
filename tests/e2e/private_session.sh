#!/bin/sh
# private_session.sh COMMAND...: runs COMMAND on a D-Bus session bus of its
# own whose accessibility bus keeps its socket in a runtime folder of its own,
# so that tests run at the same time, or beside a desktop session of the same
# user, never meet on (or remove) one another's accessibility bus.
set -eu
runtime=$(mktemp -d "${TMPDIR:-/tmp}/nalf-session.XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime
export XDG_RUNTIME_DIR
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
