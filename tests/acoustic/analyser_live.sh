#!/usr/bin/env bash
# The live analyser through a private headless PulseAudio (its own runtime
# dir, home and socket; one null sink whose monitor is the microphone), then
# tst_analyser_live. Everything started here is ended here.
#   analyser_live.sh TST_ANALYSER_LIVE
set -euo pipefail
prog="$1"
. "$(dirname "$0")/pulse_server.sh"
start_pulse 120 \
  "module-null-sink sink_name=kx_out channels=2 rate=48000 format=float32le sink_properties=device.description=kx_out"
timeout 100 "$prog"
