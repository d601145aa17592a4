# Sourced by the tests that need a sound server: a private headless
# PulseAudio (its own runtime dir, home and socket) and the ending of every
# process a script started, however it ends. After sourcing: `work` is the
# scratch folder, `pids` the processes to end; start_pulse SECONDS MODULE...
# starts the server with the native protocol and the modules given, and waits
# until it answers. RtAudio lists PulseAudio devices by description, so the
# callers give each device a description equal to its name.
work="$(mktemp -d)"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do
    for _ in $(seq 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

export XDG_RUNTIME_DIR="$work" HOME="$work/home"
mkdir -p "$HOME" "$work/pulse"
sock="$work/pulse/native"
export PULSE_SERVER="unix:$sock"

start_pulse() {
  local seconds="$1"; shift
  local args=(-L "module-native-protocol-unix socket=$sock auth-anonymous=1")
  local m
  for m in "$@"; do args+=(-L "$m"); done
  timeout "$seconds" pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-target=stderr "${args[@]}" \
    >"$work/pulse.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    if timeout 5 pactl info >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "the sound server did not start:"; cat "$work/pulse.log"; exit 1
}
