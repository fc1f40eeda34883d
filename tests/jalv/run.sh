#!/usr/bin/env bash
# Runs the LV2 bundle in jalv on a JACK server of its own (the dummy backend), with the
# plug-in's MIDI output connected to a recorder (jack_midi_dump):
#   1. console jalv: control changes typed on its input send their CCs out of the plug-in's
#      MIDI port;
#   2. jalv.gtk3 on a private virtual display: File > Save writes the state folder (jalv's
#      own way of saving a plug-in's state);
#   3. console jalv started with -l on that folder shows the saved values, on the controls and
#      on the plug-in's own output controls. (What the restored state sends goes out in jalv's
#      first runs, before a recorder can be connected to the new client's port; the Ardour tests
#      check that the unit receives a restored state whole.)
# A scratch home and a JACK server of its own (tests/support/jack-server.sh, a private /dev/shm
# where the machine allows) keep it off the user's and other runs'.
#   usage: run.sh BUNDLE WORK_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/jack-server.sh"
jack_private_shm "$0" "$@"

for program in jalv jalv.gtk3 jackd jack_lsp jack_connect jack_midi_dump xdotool Xvfb; do
  command -v "$program" >/dev/null ||
    { echo "FAIL: $program is not installed (scripts/install-deps.sh installs jalv, jackd2, xdotool, xvfb)"; exit 1; }
done
bundle="$1" work="$2/jalv"
uri="urn:plumvane:quenmarzelcontroller"
[[ -d $bundle ]] || { echo "FAIL: no bundle at $bundle"; exit 1; }
rm -rf "$work"
mkdir -p "$work/plugins" "$work/states" "$work/home"
cp -r "$bundle" "$work/plugins/"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" LV2_PATH="$work/plugins"
# The same server name each run, so a shared registry takes back the slot of one that was killed.
export JACK_DEFAULT_SERVER="qmc-jalv" JACK_NO_START_SERVER=1 GSETTINGS_BACKEND=memory
cd "$work"

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  jack_stop
  wait 2>/dev/null || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in jackd.log jalv*.out; do [[ -f $f ]] && { echo "-- $f"; cat "$f"; }; done; exit 1; }
# Waits up to 10 s for a command to succeed.
await() { for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
# The JACK port exists (jack_lsp lists what matches, and succeeds when nothing does).
port_exists() { [[ $(jack_lsp "$1" 2>/dev/null) == "$1" ]]; }

# A virtual display of our own: windows of other tests on a shared one could take the clicks.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >xvfb.log 2>&1 &
pids+=($!)
read -r -t 10 display <&5 || fail "Xvfb did not start"
export DISPLAY=":$display"

jack_start jackd.log 1024
stdbuf -oL jack_midi_dump record >record.txt 2>record.err &
pids+=($!)
await port_exists record:input || fail "the recorder did not start"

# The console jalv, fed through a FIFO: starts it and sets JALV_PID.
start_console_jalv() {
  rm -f commands && mkfifo commands
  stdbuf -oL jalv -n plug -x "$@" "$uri" <commands >jalv-console.out 2>&1 &
  JALV_PID=$!
  pids+=("$JALV_PID")
  exec 3>commands
  await port_exists plug:midi_out || fail "jalv did not show the plug-in's MIDI output"
  jack_connect plug:midi_out record:input || fail "cannot connect the plug-in's MIDI output"
}
stop_console_jalv() {
  exec 3>&-
  kill -INT "$JALV_PID" 2>/dev/null || true
  wait "$JALV_PID" 2>/dev/null || true
}
# The recorded messages from line $1 on, as "b0 0e 64" lines.
recorded() { tail -n +"$1" record.txt | sed -n 's/^ *[0-9]*: \([0-9a-f][0-9a-f] [0-9a-f][0-9a-f] [0-9a-f][0-9a-f]\).*/\1/p'; }
# Waits up to 10 s for $2 messages from line $1 on.
await_lines() { for _ in $(seq 100); do (($(recorded "$1" | wc -l) >= $2)) && return 0; sleep 0.1; done; return 1; }

echo "== the plug-in runs in jalv and its MIDI output reaches the recorder"
start_console_jalv
sleep 0.3
from=$(($(wc -l <record.txt) + 1))
printf 'drive = 100\nfilter_mode = 2\n' >&3
await_lines "$from" 2 || fail "the recorder got $(recorded "$from" | tr '\n' ',')"
sleep 0.3
got=$(recorded "$from" | tr '\n' ',')
echo "recorded: $got"
# Two commands may fall into one run or two, so neither their order nor their gap is fixed.
[[ $(recorded "$from" | sort | tr '\n' ',') == "b0 0e 64,b0 1d 55," ]] ||
  fail "the recorder got $got, not Drive 100 and Filter Mode HP once each"
stop_console_jalv

echo "== jalv.gtk3 saves the state (File > Save)"
saved="$work/states/saved.lv2"
jalv.gtk3 -g --jack-name plug -x -c drive=100 -c filter_mode=2 -c wave_type=3 -c midi_channel=5 "$uri" \
  >jalv-gtk.out 2>&1 &
gtk_pid=$!
pids+=("$gtk_pid")
await xdotool search --onlyvisible --name "QUEN Marzel Controller" || fail "jalv.gtk3 showed no window"
window=$(xdotool search --onlyvisible --name "QUEN Marzel Controller" | head -n 1)
sleep 0.5
# The menu bar's "File", then its first item "Save"; the folder dialog takes a typed path.
xdotool mousemove --window "$window" 18 10 sleep 0.3 click 1 sleep 0.8
xdotool mousemove --window "$window" 40 38 sleep 0.3 click 1
await xdotool search --onlyvisible --name "Save State" || fail "jalv.gtk3 showed no Save State dialog"
sleep 0.5
xdotool type --delay 20 "$saved"
sleep 0.3
xdotool key Return
await test -s "$saved/state.ttl" || fail "jalv.gtk3 wrote no state into $saved"
sleep 0.5
kill -TERM "$gtk_pid" 2>/dev/null || true
wait "$gtk_pid" 2>/dev/null || true
grep -q "$uri#chunk" "$saved/state.ttl" || fail "the saved state holds no controller chunk"
echo "saved: $(ls "$saved")"

echo "== jalv -l restores the saved state"
start_console_jalv -l "$saved"
sleep 0.3
printf 'controls\nmonitors\n' >&3
await grep -q 'step_filter_number_current = ' jalv-console.out || fail "jalv listed no controls and monitors"
# What jalv holds, and what the plug-in itself reports on its output controls.
for setting in drive=100 filter_mode=2 wave_type=3 midi_channel=5; do
  for port in "${setting%=*}" "${setting%=*}_current"; do
    grep -q "^\(> \)\?$port = ${setting#*=}.000000" jalv-console.out || fail "after -l jalv does not show $port = ${setting#*=}"
  done
done
stop_console_jalv
echo ok
