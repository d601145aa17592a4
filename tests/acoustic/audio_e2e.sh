#!/usr/bin/env bash
# The whole loop through a real sound server: a private headless PulseAudio
# (its own runtime dir, home and socket; two null sinks and a microphone
# remapped from the second one's monitor), kestrix-sim --audio between them
# with a car, and tst_audio_e2e measuring through RtAudio. Everything started
# here is ended here, however the script ends.
#   audio_e2e.sh KESTRIX_SIM TST_AUDIO_E2E CAR_FILE
set -euo pipefail
sim="$1" prog="$2" car="$3"
. "$(dirname "$0")/pulse_server.sh"
fmt="rate=48000 format=float32le"
start_pulse 300 \
  "module-null-sink sink_name=kx_out channels=6 $fmt sink_properties=device.description=kx_out" \
  "module-null-sink sink_name=kx_micbus channels=2 $fmt sink_properties=device.description=kx_micbus" \
  "module-remap-source master=kx_micbus.monitor source_name=kx_mic source_properties=device.description=kx_mic"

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
