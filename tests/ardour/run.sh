#!/usr/bin/env bash
# Runs one Ardour test on the product module: a scratch home under the build folder (nothing of
# the user's is read or written), the module alone in an empty plug-in folder, Ardour's VST2
# scanner, then each Lua step of the test in a new ardour7-lua process on the dummy backend.
#   usage: run.sh TEST MODULE WORK_FOLDER    (TEST: scan, or a stem of the *.lua steps here)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
test="$1" module="$2" work="$3/$1"
rm -rf "$work"
mkdir -p "$work/plugins" "$work/home/.config/ardour7/scripts"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" LXVST_PATH="$work/plugins" QMC_ARDOUR_WORK="$work"
plugin="$work/plugins/QuenMarzelController.so"
cp "$module" "$plugin"
# Ardour takes a cache entry only when it is newer than the plug-in file in whole seconds.
touch -d '2020-01-01 00:00:00' "$plugin"
cp "$here"/qmc_midi_log.lua "$here"/qmc_midi_source.lua "$XDG_CONFIG_HOME/ardour7/scripts/"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -q "$plugin"

if [[ $test == scan ]]; then
  # One file is all the host needs, and the cache shows what Ardour will list.
  [[ $(ls "$work/plugins") == QuenMarzelController.so ]] || { echo "FAIL: the plug-in folder holds more"; exit 1; }
  cache=$(cat "$XDG_CACHE_HOME"/ardour7/vst/*.v2i)
  echo "$cache"
  for expected in 'id="1232102758"' 'name="QUEN Marzel Controller"' 'creator="Plumvane"' 'category="Effect"' \
                  'n_inputs="2"' 'n_outputs="2"' 'n_midi_inputs="1"' 'n_midi_outputs="1"' 'is_instrument="0"' \
                  'has_editor="1"' "binary=\"$plugin\""; do
    grep -qF "$expected" <<<"$cache" || { echo "FAIL: the scan cache lacks $expected"; exit 1; }
  done
  echo ok
  exit 0
fi

steps=("$here/$test".lua)
[[ -f ${steps[0]} ]] || steps=("$here/$test".[0-9].lua)
for step in "${steps[@]}"; do
  echo "== $(basename "$step")"
  cat "$here/common.lua" "$here/state.lua" "$step" >"$work/step.lua"
  output=$(cd "$work" && timeout 120 ardour7-lua step.lua 2>&1) || true
  echo "$output" | grep -v -e '^MIDI Clock in new' -e '^MTC in new' -e 'Reasonable Synth' -e '^Butler drops'
  [[ $(tail -n 1 <<<"$output") == ok ]] || { echo "FAIL: $(basename "$step") did not finish"; exit 1; }
done
