# Runs Qtractor headless for the Qtractor tests; sourced by run.sh. Each test gets a private
# JACK server on the dummy backend, a scratch home with the plug-in folder set in Qtractor's
# settings, offscreen Qt, and the sequencer stand-in preloaded, which logs what Qtractor sends.
#   qtractor_setup WORK STANDIN      the scratch home, settings and names; call once
#   qtractor_session NAME MODULE [XML]  writes WORK/NAME/NAME.qtr from session.qtr.in, with XML
#                                    (parameter values, MIDI controllers) in the plug-in's element
#   qtractor_start SESSION_FILE      starts JACK (once) and Qtractor on the session
#   qtractor_transport play|stop     rolls or stops JACK's transport, which Qtractor follows
#   qtractor_save SESSION_FILE       SIGUSR1: Qtractor saves its session; waits for the file
#   qtractor_stop                    SIGTERM: Qtractor closes; waits for it to end
#   qtractor_finish                  stops Qtractor and JACK (also run on exit)
#   qtractor_wait_for PATTERN [SECONDS]  waits until a line of the log matches (grep -E)
# Everything is written under WORK; nothing of the user's is read or written.
harness_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# JACK keeps its servers' registry, memory and sockets in /dev/shm, shared by every JACK user of
# the machine; the registry has eight slots and keeps the slot of a server that died under
# another name. So the test runs in a mount namespace of its own with an empty /dev/shm where
# the system allows that (root, or user namespaces), and in the shared one otherwise.
#   qtractor_private_shm "$0" "$@"   at the top of the test script: re-runs it inside one
qtractor_private_shm() {
  if [[ -n ${QMC_QTRACTOR_SHM:-} ]]; then
    [[ $QMC_QTRACTOR_SHM == private ]] && mount -t tmpfs -o size=512m qmc-shm /dev/shm
    return 0
  fi
  if unshare -m --propagation private true 2>/dev/null; then
    QMC_QTRACTOR_SHM=private exec unshare -m --propagation private bash "$@"
  elif unshare -r -m --propagation private true 2>/dev/null; then
    QMC_QTRACTOR_SHM=private exec unshare -r -m --propagation private bash "$@"
  fi
  echo "note: no private /dev/shm here; JACK shares the machine's server registry"
  export QMC_QTRACTOR_SHM=shared
}
qtractor_pid="" jackd_pid=""

qtractor_setup() {
  work="$1" standin="$2"
  rm -rf "$work"
  mkdir -p "$work/home/.config/rncbc.org" "$work/run" "$work/clap"
  chmod 700 "$work/run"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
  export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run"
  export QT_QPA_PLATFORM=offscreen CLAP_PATH="$work/clap" JACK_NO_START_SERVER=1
  # A server name per test, so tests side by side never share a server, and the same name each
  # run, so a shared registry takes back the slot of one that was killed.
  export JACK_DEFAULT_SERVER="qmc-qtractor-$(basename "$work")"
  export QMC_SEQ_LOG="$work/seq.log"
  : >"$QMC_SEQ_LOG"
  seq_standin="$standin"
  # Only our folder is searched for CLAP modules; the scanner helper is left on (its default).
  cat >"$work/home/.config/rncbc.org/Qtractor.conf" <<EOF
[Plugins]
ClapPaths=$work/clap
Lv2Paths=$work/none
LadspaPaths=$work/none
DssiPaths=$work/none
Vst2Paths=$work/none
Vst3Paths=$work/none
DummyPluginScan=true

[Options]
Audio\\MasterAutoConnect=false
Display\\StdoutCapture=false
Midi\\Metronome=false
Transport\\Metronome=false

[AutoSave]
Enabled=false
EOF
  trap qtractor_finish EXIT
}

qtractor_session() {
  local name="$1" module="$2" extra="${3:-}" folder="$work/$1" text
  mkdir -p "$folder"
  text=$(<"$harness_dir/session.qtr.in")
  text=${text//@NAME@/$name}
  text=${text//@DIRECTORY@/$folder}
  text=${text//@MODULE@/$module}
  printf '%s\n' "${text//@PLUGIN_EXTRA@/$extra}" >"$folder/$name.qtr"
  echo "$folder/$name.qtr"
}

start_jackd() {
  [[ -n $jackd_pid ]] && return 0
  jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  for _ in $(seq 100); do
    # jack_lsp fails while the server is not up (jack_wait -c says so but exits 0 either way).
    timeout 5 jack_lsp >/dev/null 2>&1 && return 0
    kill -0 "$jackd_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: JACK did not start"; cat "$work/jackd.log"; exit 1
}

qtractor_start() {
  start_jackd
  LD_PRELOAD="$seq_standin" qtractor "$1" >>"$work/qtractor.log" 2>&1 &
  qtractor_pid=$!
  qtractor_wait_for '^# port client=[0-9]+ id=[0-9]+ name=Master ' 20
}

qtractor_wait_for() {
  local pattern="$1" seconds="${2:-20}" tenths=0
  until grep -qE "$pattern" "$QMC_SEQ_LOG"; do
    if [[ -n $qtractor_pid ]] && ! kill -0 "$qtractor_pid" 2>/dev/null; then
      echo "FAIL: Qtractor ended while waiting for: $pattern"; tail -n 20 "$work/qtractor.log"; exit 1
    fi
    ((++tenths > seconds * 10)) && { echo "FAIL: no log line matching: $pattern"; exit 1; }
    sleep 0.1
  done
}

qtractor_transport() {
  printf '%s\nquit\n' "$1" | timeout 10 jack_transport >/dev/null
}

qtractor_save() {
  local session="$1" before
  before=$(stat -c %Y.%s "$session" 2>/dev/null || true)
  kill -USR1 "$qtractor_pid"
  for _ in $(seq 100); do
    [[ $(stat -c %Y.%s "$session" 2>/dev/null || true) != "$before" ]] && { sleep 0.2; return 0; }
    sleep 0.1
  done
  echo "FAIL: Qtractor did not save $session"; exit 1
}

qtractor_stop() {
  [[ -z $qtractor_pid ]] && return 0
  kill -TERM "$qtractor_pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$qtractor_pid" 2>/dev/null || { wait "$qtractor_pid" 2>/dev/null || true; qtractor_pid=""; return 0; }
    sleep 0.1
  done
  echo "FAIL: Qtractor did not close within 10 s"; kill -KILL "$qtractor_pid"; qtractor_pid=""; exit 1
}

qtractor_finish() {
  if [[ -n $qtractor_pid ]]; then kill -KILL "$qtractor_pid" 2>/dev/null || true; qtractor_pid=""; fi
  if [[ -n $jackd_pid ]]; then
    kill -TERM "$jackd_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$jackd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$jackd_pid" 2>/dev/null || true
    jackd_pid=""
  fi
}
