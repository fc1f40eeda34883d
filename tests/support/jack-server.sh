# The JACK server of a host test (Qtractor, jalv), sourced by its script: a server of the test's
# own on the dummy backend, under the name in JACK_DEFAULT_SERVER, which the script sets.
#   jack_private_shm "$0" "$@"   at the top of the test script: re-runs it in a private /dev/shm
#   jack_start LOG PERIOD        starts jackd at 48 kHz, PERIOD frames a cycle; waits until it
#                                answers (sets jack_server_pid)
#   jack_stop                    stops it (the script's exit trap calls this)

# JACK keeps its servers' registry, memory and sockets in /dev/shm, shared by every JACK user of
# the machine; the registry has eight slots and keeps the slot of a server that died under
# another name. So the test runs in a mount namespace of its own with an empty /dev/shm where
# the system allows that (root, or user namespaces), and in the shared one otherwise.
jack_private_shm() {
  if [[ -n ${QMC_JACK_SHM:-} ]]; then
    [[ $QMC_JACK_SHM == private ]] && mount -t tmpfs -o size=512m qmc-shm /dev/shm
    return 0
  fi
  if unshare -m --propagation private true 2>/dev/null; then
    QMC_JACK_SHM=private exec unshare -m --propagation private bash "$@"
  elif unshare -r -m --propagation private true 2>/dev/null; then
    QMC_JACK_SHM=private exec unshare -r -m --propagation private bash "$@"
  fi
  echo "note: no private /dev/shm here; JACK shares the machine's server registry"
  export QMC_JACK_SHM=shared
}
jack_server_pid=""

jack_start() {
  local log="$1" period="$2"
  jackd --no-realtime -d dummy -r 48000 -p "$period" >"$log" 2>&1 </dev/null &
  jack_server_pid=$!
  for _ in $(seq 100); do
    # jack_lsp fails while the server is not up (jack_wait -c says so but exits 0 either way).
    timeout 5 jack_lsp >/dev/null 2>&1 && return 0
    kill -0 "$jack_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: JACK did not start"; cat "$log"; exit 1
}

jack_stop() {
  [[ -z $jack_server_pid ]] && return 0
  kill -TERM "$jack_server_pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$jack_server_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$jack_server_pid" 2>/dev/null || true
  jack_server_pid=""
}
