#!/usr/bin/env bash
# Runs one Qtractor test on a CLAP module: Qtractor headless (offscreen Qt, a private JACK server
# on the dummy backend, a scratch home under the build folder) with the sequencer stand-in
# preloaded, whose log shows every event Qtractor sends out of its MIDI buses.
#   usage: run.sh TEST MODULE STANDIN WORK_FOLDER
#   TEST: scan        Qtractor's plug-in scanner lists the module
#         midi_out    the module on a MIDI track, its MIDI sent on by an aux send, reaches the
#                     Master MIDI bus, stopped and rolling (then at the play head's ticks)
#         reopen      the session saved by Qtractor and opened again does the same
#         input       events fed into the Master bus come back out through the track's monitor
#         parameters  a parameter moved by a MIDI controller that the session maps to it reaches
#                     the plug-in, whose CC for it comes out of the Master bus
# The module here is the test fixture (fixture_clap.c): one CC 20 on channel 16 per process call,
# and CC 21 on channel 16 for each change of its parameter "Level" (0..127).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/harness.sh"
qtractor_private_shm "$0" "$@"
test="$1" module="$2" standin="$3" work="$4/$1"

for program in qtractor jackd jack_lsp /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan; do
  command -v "$program" >/dev/null ||
    { echo "FAIL: $program is not installed (scripts/install-deps.sh installs qtractor and jackd2)"; exit 1; }
done

qtractor_setup "$work" "$standin"
plugin="$work/clap/$(basename "$module")"
cp "$module" "$plugin"

# Lines of the fixture's control changes out of the Master bus, in the log's order.
fixture_ccs() { grep -E '^seq=[0-9]+ ms=[0-9]+ tick=[0-9]+ port=Master cc ch=16 num=20 val=[0-9]+$' "$QMC_SEQ_LOG"; }

# The fixture counts up by one per process call, wrapping at 128: every line must follow on.
expect_counting_ccs() {
  local lines previous="" value
  qtractor_wait_for 'port=Master cc ch=16 num=20 val=20$' 20
  lines=$(fixture_ccs)
  while read -r value; do
    if [[ -n $previous && $value != $(((previous + 1) % 128)) ]]; then
      echo "FAIL: CC value $value followed $previous"; exit 1
    fi
    previous=$value
  done < <(sed 's/.*val=//' <<<"$lines")
  echo "$(wc -l <<<"$lines") control changes out of the Master bus, in order"
}

case "$test" in
scan)
  listing=$(echo "CLAP:$plugin" | timeout 30 /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan)
  echo "$listing"
  # type|name|audio in:out|MIDI in:out|controls in:out|flags|file|index|id
  [[ $listing =~ ^CLAP\|QMC\ CC\ Fixture\|2:2\|1:1\|1:0\|RT\|$plugin\|0\|0x[0-9a-f]+$ ]] ||
    { echo "FAIL: the scanner does not list the module as expected"; exit 1; }
  ;;
midi_out)
  session=$(qtractor_session midi_out "$plugin")
  qtractor_start "$session"
  expect_counting_ccs
  # Rolling, Qtractor starts its queue and schedules the CCs at the play head's ticks.
  qtractor_transport play
  qtractor_wait_for '^# queue start tick=0$' 10
  qtractor_wait_for '^seq=[0-9]+ ms=[0-9]+ tick=[1-9][0-9]* port=Master cc ch=16 num=20 ' 10
  qtractor_transport stop
  qtractor_wait_for '^# queue stop ' 10
  qtractor_stop
  grep -q '^# close client=' "$QMC_SEQ_LOG" || { echo "FAIL: Qtractor did not close the sequencer"; exit 1; }
  ;;
reopen)
  session=$(qtractor_session reopen "$plugin")
  qtractor_start "$session"
  qtractor_wait_for 'port=Master cc ' 20
  qtractor_save "$session"
  qtractor_stop
  # Qtractor's own file now: the plug-in and the aux send after it, both active.
  for expected in '<plugin type="CLAP">' "<filename>$plugin</filename>" '<label>QMC_CC_Fixture</label>' \
                  '<plugin type="AuxSend">' '<config key="midiBusName">Master</config>'; do
    grep -qF "$expected" "$session" || { echo "FAIL: the saved session lacks $expected"; exit 1; }
  done
  [[ $(grep -c '<activated>1</activated>' "$session") == 2 ]] || { echo "FAIL: a plug-in is inactive"; exit 1; }
  : >"$QMC_SEQ_LOG"
  qtractor_start "$session"
  expect_counting_ccs
  qtractor_stop
  ;;
input)
  export QMC_SEQ_INPUT="$work/seq.input"
  : >"$QMC_SEQ_INPUT"
  session=$(qtractor_session input "$plugin")
  # The track's monitor passes what comes in on its input bus on to its output bus.
  sed -i 's|<monitor>0</monitor>|<monitor>1</monitor>|' "$session"
  qtractor_start "$session"
  qtractor_wait_for 'port=Master cc ch=16 ' 20
  printf 'Master cc 3 7 99\nMaster pgm 3 5\nMaster noteon 3 60 100\nMaster noteoff 3 60 0\n' >>"$QMC_SEQ_INPUT"
  # The track sends on its own channel (midi-channel 0: channel 1), whatever came in.
  for expected in 'cc ch=1 num=7 val=99' 'pgm ch=1 val=5' 'noteon ch=1 note=60 vel=100' 'noteoff ch=1 note=60 '; do
    qtractor_wait_for "port=Master $expected" 10
  done
  qtractor_stop
  ;;
parameters)
  export QMC_SEQ_INPUT="$work/seq.input"
  : >"$QMC_SEQ_INPUT"
  # CC 7 on channel 1 into the Master bus moves "Level" (0..127 over its range). (A value under
  # <params> here would not reach the plug-in: Qtractor 0.9.31 drops it on loading a session.)
  session=$(qtractor_session parameters "$plugin" '
     <controllers>
      <controller index="0" name="Level" type="CONTROLLER">
       <channel>0</channel>
       <param>7</param>
      </controller>
     </controllers>')
  qtractor_start "$session"
  qtractor_wait_for 'port=Master cc ch=16 num=20 ' 20
  for value in 99 0 127; do
    echo "Master cc 1 7 $value" >>"$QMC_SEQ_INPUT"
    qtractor_wait_for "port=Master cc ch=16 num=21 val=$value\$" 10
  done
  qtractor_stop
  ;;
*)
  echo "FAIL: no test named $test"; exit 1
  ;;
esac
echo ok
