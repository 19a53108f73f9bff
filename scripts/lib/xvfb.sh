# Sourced by the scripts: nalf_start_xvfb SCRATCH starts a private X server
# (Xvfb, 1280x1024 at 96 dpi; -displayfd picks a free display, its number
# passing through SCRATCH/display) and sets xvfb_pid and display (":N").
nalf_start_xvfb() {
  : >"$1/display"
  Xvfb -displayfd 3 -nolisten tcp -noreset -dpi 96 -screen 0 1280x1024x24 3>"$1/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 150); do
    [ -s "$1/display" ] && break
    sleep 0.1
  done
  display=:$(head -n1 "$1/display")
}
