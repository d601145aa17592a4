#!/usr/bin/env bash
# The live analyser through a private headless PulseAudio (its own runtime
# dir, home and socket; one null sink whose monitor is the microphone), then
# tst_analyser_live. Everything started here is ended here.
#   analyser_live.sh TST_ANALYSER_LIVE
set -euo pipefail
prog="$1"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

export XDG_RUNTIME_DIR="$work" HOME="$work/home"
mkdir -p "$HOME" "$work/pulse"
sock="$work/pulse/native"
export PULSE_SERVER="unix:$sock"
# The description equal to the name: RtAudio lists PulseAudio devices by description.
timeout 120 pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-target=stderr \
  -L "module-native-protocol-unix socket=$sock auth-anonymous=1" \
  -L "module-null-sink sink_name=kx_out channels=2 rate=48000 format=float32le sink_properties=device.description=kx_out" \
  >"$work/pulse.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  if timeout 5 pactl info >/dev/null 2>&1; then break; fi
  sleep 0.1
done
if ! timeout 5 pactl info >/dev/null 2>&1; then
  echo "the sound server did not start:"; cat "$work/pulse.log"; exit 1
fi
timeout 100 "$prog"
