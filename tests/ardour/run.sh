#!/usr/bin/env bash
# Runs one Ardour test on the product module: a scratch home under the build folder (nothing of
# the user's is read or written), the module alone in an empty plug-in folder, Ardour's VST2
# scanner, then each Lua step of the test in a new ardour7-lua process on the dummy backend.
# readme_install instead installs as the README says, into the scratch home, with no
# LXVST_PATH: Ardour finds the plug-in through the Linux VST path of its own preferences.
#   usage: run.sh TEST MODULE WORK_FOLDER    (TEST: scan, readme_install, or a stem of the *.lua
#          steps here)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
test="$1" module="$2" work="$3/$1"
rm -rf "$work"
mkdir -p "$work/plugins" "$work/home/.config/ardour7/scripts"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" LXVST_PATH="$work/plugins" QMC_ARDOUR_WORK="$work"
cp "$here"/qmc_midi_log.lua "$here"/qmc_midi_source.lua "$XDG_CONFIG_HOME/ardour7/scripts/"
scan() { LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -q "$1"; }
lua_step() { # file: runs it after common.lua and state.lua, fails unless it ends with "ok"
  echo "== $(basename "$1")"
  cat "$here/common.lua" "$here/state.lua" "$1" >"$work/step.lua"
  output=$(cd "$work" && timeout 120 ardour7-lua step.lua 2>&1) || true
  echo "$output" | grep -v -e '^MIDI Clock in new' -e '^MTC in new' -e 'Reasonable Synth' -e '^Butler drops'
  [[ $(tail -n 1 <<<"$output") == ok ]] || { echo "FAIL: $(basename "$1") did not finish"; exit 1; }
}

if [[ $test == readme_install ]]; then
  unset LXVST_PATH
  # The unpacked package holds the file; the README's commands run there, as the user's.
  mkdir -p "$work/unpacked"
  cp "$module" "$work/unpacked/QuenMarzelController.so"
  commands=$(sed -n '/<!-- linux install: begin -->/,/<!-- linux install: end -->/p' "$here/../../README.md" |
             sed -n 's/^    //p')
  [[ -n $commands ]] || { echo "FAIL: the README has no Linux install commands"; exit 1; }
  echo "$commands"
  (cd "$work/unpacked" && bash -euo pipefail -c "$commands")
  installed="$HOME/.lxvst/QuenMarzelController.so"
  [[ -f $installed ]] || { echo "FAIL: the README's commands put no plug-in in ~/.lxvst"; exit 1; }
  # Step 1: Ardour's default Linux VST path, which holds system folders only.
  lua_step "$here/readme_install.1.lua"
  # The README's next step, Preferences > Plugins > VST > Linux VST Path with ~/.lxvst added,
  # kept as Ardour's preferences keep it.
  default_path=$(sed -n 's/^default lxvst path: //p' <<<"$output")
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<Ardour>' '  <Config>' \
    "    <Option name=\"plugin-path-lxvst\" value=\"$default_path:$HOME/.lxvst\"/>" '  </Config>' '</Ardour>' \
    >"$XDG_CONFIG_HOME/ardour7/config"
  # Ardour's scan of that path: the scanner on each module in each of its folders.
  touch -d '2020-01-01 00:00:00' "$installed"
  IFS=: read -ra folders <<<"$default_path:$HOME/.lxvst"
  for folder in "${folders[@]}"; do
    for file in "$folder"/*.so; do
      if [[ -f $file ]]; then scan "$file"; fi
    done
  done
  grep -qF "binary=\"$installed\"" "$XDG_CACHE_HOME"/ardour7/vst/*.v2i ||
    { echo "FAIL: Ardour's scan did not take $installed"; exit 1; }
  # Step 2: a session finds the plug-in by name, and it runs.
  lua_step "$here/readme_install.2.lua"
  exit 0
fi

plugin="$work/plugins/QuenMarzelController.so"
cp "$module" "$plugin"
# Ardour takes a cache entry only when it is newer than the plug-in file in whole seconds.
touch -d '2020-01-01 00:00:00' "$plugin"
scan "$plugin"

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
for step in "${steps[@]}"; do lua_step "$step"; done
