#!/usr/bin/env bash
# Runs one Qtractor test on the product's CLAP module (QuenMarzelController.clap), headless on
# the harness (harness.sh: offscreen Qt, a private JACK dummy server, a scratch home, the
# sequencer stand-in whose log shows what Qtractor sends out of its MIDI buses).
#   usage: controller.sh TEST MODULE STANDIN WORK_FOLDER
#   TEST: scan      Qtractor's plug-in scanner lists the module with its ports and 25 controls
#         midi_out  the module on a MIDI track: a parameter change (made by Qtractor's MIDI
#                   controller map, from a CC fed into its input) leaves the track's MIDI bus
#                   as the unit's CC, and nothing else of the unit's is sent
#         reopen    the session saved by Qtractor and opened again restores every value, and
#                   the unit receives the whole state once, in table order
#         follow    with Follow the Unit on, a CC from the unit on the track's input moves
#                   Qtractor's parameter, and nothing is sent back
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/harness.sh"
jack_private_shm "$0" "$@"
test="$1" module="$2" standin="$3" work="$4/controller_$1"
fail() { echo "FAIL: $*"; exit 1; }

for program in qtractor jackd jack_wait /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan python3; do
  command -v "$program" >/dev/null ||
    fail "$program is not installed (scripts/install-deps.sh installs qtractor and jackd2)"
done

qtractor_setup "$work" "$standin"
plugin="$work/clap/$(basename "$module")"
cp "$module" "$plugin"

# The unit's CCs (channel 1) out of the Master bus, as "number=value" lines in the log's order.
unit_ccs() { sed -n 's/^seq=[0-9]* ms=[0-9]* tick=[0-9]* port=Master cc ch=1 num=\([0-9]*\) val=\([0-9]*\)$/\1=\2/p' "$QMC_SEQ_LOG" |
             grep -vE '^(120|121|123)=' || true; }  # Qtractor's own all-off messages when it stops
# The CC numbers of the unit's 24 controls in table order (the MIDI channel has none).
table_order="28 29 14 15 16 17 18 20 21 22 23 24 25 26 27 30 31 32 33 34 35 36 37 38"
# Qtractor's MIDI controller map on the plug-in: CC 70 on channel 16 moves "Drive" (the
# plug-in's parameter 3 in Qtractor's count: the spacers are no parameters), CC 71 "Filter
# Mode" (parameter 2). Values under <params> would not reach the plug-in: Qtractor 0.9.31
# drops them on loading a session.
controllers='
     <controllers>
      <controller index="3" name="Drive" type="CONTROLLER"><channel>15</channel><param>70</param></controller>
      <controller index="2" name="Filter Mode" type="CONTROLLER"><channel>15</channel><param>71</param></controller>
     </controllers>'
# A saved plug-in's parameter values and state from Qtractor's session file, one line each.
saved_values() { # session
  python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as tree
plugin = [p for p in tree.parse(sys.argv[1]).iter('plugin') if p.get('type') == 'CLAP'][0]
for param in sorted(plugin.find('params').findall('param'), key=lambda p: int(p.get('index'))):
    print('%s=%s' % (param.get('name'), param.text))
for config in plugin.find('configs').findall('config'):
    print('config %s=%s' % (config.get('key'), ''.join(config.text.split())))
PY
}
change_drive_and_filter_mode() {
  printf 'Master cc 16 70 64\nMaster cc 16 71 127\n' >>"$QMC_SEQ_INPUT"
  qtractor_wait_for 'port=Master cc ch=1 num=14 val=64$' 20
  qtractor_wait_for 'port=Master cc ch=1 num=29 val=85$' 20
}

case "$test" in
scan)
  listing=$(echo "CLAP:$plugin" | timeout 30 /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan)
  echo "$listing"
  # type|name|audio in:out|MIDI in:out|controls in:out|flags|file|index|id
  [[ $listing =~ ^CLAP\|QUEN\ Marzel\ Controller\|2:2\|1:1\|25:0\|GUI,EXT,RT\|$plugin\|0\|0x[0-9a-f]+$ ]] ||
    fail "the scanner does not list the module as expected"
  ;;
midi_out)
  export QMC_SEQ_INPUT="$work/input"
  : >"$QMC_SEQ_INPUT"
  session=$(qtractor_session midi_out "$plugin" "$controllers")
  qtractor_start "$session"
  sleep 1
  [[ -z $(unit_ccs) ]] || fail "the unit was sent something before any change: $(unit_ccs | tr '\n' ' ')"
  change_drive_and_filter_mode
  qtractor_stop
  [[ $(unit_ccs | sort -n | tr "\n" " ") == "14=64 29=85 " ]] || fail "the unit got other CCs than the two changes: $(unit_ccs | tr '\n' ' ')"
  echo "the two parameter changes left the track's MIDI bus as CC 14 = 64 and CC 29 = 85"
  ;;
reopen)
  export QMC_SEQ_INPUT="$work/input"
  : >"$QMC_SEQ_INPUT"
  session=$(qtractor_session reopen "$plugin" "$controllers")
  qtractor_start "$session"
  change_drive_and_filter_mode
  qtractor_save "$session"
  qtractor_stop
  first=$(saved_values "$session")
  grep -qx 'Drive=64' <<<"$first" || fail "the saved session does not hold Drive = 64: $first"
  grep -qx 'Filter Mode=2' <<<"$first" || fail "the saved session does not hold Filter Mode = HP (2): $first"
  grep -q '^config state=' <<<"$first" || fail "the saved session holds no state of the plug-in"

  : >"$QMC_SEQ_LOG"
  : >"$QMC_SEQ_INPUT"
  qtractor_start "$session"
  qtractor_wait_for 'port=Master cc ch=1 num=38 ' 20
  sleep 1
  sent=$(unit_ccs)
  [[ $(sed 's/=.*//' <<<"$sent" | tr '\n' ' ') == "$table_order " ]] ||
    fail "the reopened session did not send the whole state once in table order: $(tr '\n' ' ' <<<"$sent")"
  grep -qx '14=64' <<<"$sent" && grep -qx '29=85' <<<"$sent" || fail "the state sent lacks the changed values"
  qtractor_save "$session"
  qtractor_stop
  second=$(saved_values "$session")
  [[ $second == "$first" ]] || fail "the reopened session's values differ: $(diff <(echo "$first") <(echo "$second"))"
  echo "every value restored; the unit received the whole state (24 CCs) once, in table order"
  ;;
follow)
  # Follow the Unit on (the user's setting, here in the scratch home), and the track's monitor
  # on, so what comes in on the Master bus reaches the plug-in (and the bus again, directly).
  settings="$XDG_DATA_HOME/Plumvane/Plumvane's QUEN Marzel Controller v$(head -n 1 "$here/../../VERSION")"
  mkdir -p "$settings"
  printf '[midi]\noutput=host\nfollow=1\n' >"$settings/MidiOutput.ini"
  export QMC_SEQ_INPUT="$work/input"
  : >"$QMC_SEQ_INPUT"
  session=$(qtractor_session follow "$plugin")
  sed -i 's|<monitor>0</monitor>|<monitor>1</monitor>|' "$session"
  qtractor_start "$session"
  sleep 1
  printf 'Master cc 1 14 70\n' >>"$QMC_SEQ_INPUT"  # the unit's Drive knob, turned to 70
  qtractor_wait_for 'port=Master cc ch=1 num=14 val=70$' 20
  sleep 2
  qtractor_save "$session"
  qtractor_stop
  saved_values "$session" | grep -qx 'Drive=70' || fail "Qtractor's Drive did not follow the unit: $(saved_values "$session" | grep Drive)"
  # Two copies leave: the track's monitor and the plug-in's pass-through. A third would be the
  # followed value echoed back to the unit.
  [[ $(unit_ccs | tr '\n' ' ') == "14=70 14=70 " ]] || fail "the unit got other CCs: $(unit_ccs | tr '\n' ' ')"
  echo "Qtractor's Drive followed the unit to 70; nothing was echoed back"
  ;;
*)
  fail "no test named $test"
  ;;
esac
echo ok
