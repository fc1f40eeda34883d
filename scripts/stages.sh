# Sourced by the test scripts: names each stage as it starts and, at the end, prints how long
# every stage took, so CI's time budget can be read off each run.
qmc_stage_names=() qmc_stage_starts=()
stage() { # NAME
  echo "== $1"
  qmc_stage_names+=("$1")
  qmc_stage_starts+=("$SECONDS")
}
stage_times() { # TITLE
  local i end
  echo "-- $1: time per stage"
  for i in "${!qmc_stage_names[@]}"; do
    end=${qmc_stage_starts[$((i + 1))]:-$SECONDS}
    printf '   %5d s  %s\n' $((end - qmc_stage_starts[i])) "${qmc_stage_names[$i]}"
  done
}
