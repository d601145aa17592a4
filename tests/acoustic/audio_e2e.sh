#!/usr/bin/env bash
# The whole loop through a real sound server: a private headless PulseAudio
# (its own runtime dir, home and socket; two null sinks and a microphone
# remapped from the second one's monitor), kestrix-sim --audio between them
# with a car, and tst_audio_e2e measuring through RtAudio. Everything started
# here is ended here, however the script ends.
#   audio_e2e.sh KESTRIX_SIM TST_AUDIO_E2E CAR_FILE
set -euo pipefail
sim="$1" prog="$2" car="$3"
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
fmt="rate=48000 format=float32le"
# Descriptions equal to the names: RtAudio lists PulseAudio devices by description.
timeout 300 pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-target=stderr \
  -L "module-native-protocol-unix socket=$sock auth-anonymous=1" \
  -L "module-null-sink sink_name=kx_out channels=6 $fmt sink_properties=device.description=kx_out" \
  -L "module-null-sink sink_name=kx_micbus channels=2 $fmt sink_properties=device.description=kx_micbus" \
  -L "module-remap-source master=kx_micbus.monitor source_name=kx_mic source_properties=device.description=kx_mic" \
  >"$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  if timeout 5 pactl info >/dev/null 2>&1; then break; fi
  sleep 0.1
done
if ! timeout 5 pactl info >/dev/null 2>&1; then
  echo "the sound server did not start:"; cat "$work/pulse.log"; exit 1
fi

# The machine in its measuring state (input k to output k, flat), the car
# between kx_out and the microphone, output 6 wired back to the microphone's
# channel 2.
timeout 300 "$sim" --audio --flat --car "$car" --loopback 6 >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
for _ in $(seq 300); do
  [ -s "$work/sim.out" ] && break
  kill -0 "${pids[1]}" 2>/dev/null || { echo "kestrix-sim ended:"; cat "$work/sim.err"; exit 1; }
  sleep 0.1
done
[ -s "$work/sim.out" ] || { echo "kestrix-sim did not start:"; cat "$work/sim.err"; exit 1; }
cat "$work/sim.err"

status=0
KX_E2E_CAR="$car" timeout 240 "$prog" || status=$?
kill "${pids[1]}" 2>/dev/null || true
wait "${pids[1]}" 2>/dev/null || true
cat "$work/sim.err"
exit "$status"
