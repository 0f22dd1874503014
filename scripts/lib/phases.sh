# Phases of a long script, timed: `phase NAME COMMAND...` prints the phase's
# start and its elapsed time and keeps both for `phase_summary`.  Sourced by
# scripts/test.sh.

KV_PHASE_NAMES=()
KV_PHASE_TIMES=()
KV_PHASE_RESULTS=()
KV_PHASE_START_ALL=$SECONDS
KV_SLOWEST_FILES=()
KV_SLOWEST_TITLES=()

kv_minutes() {
  printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}

kv_clock() {
  date +%H:%M:%S
}

# Records a phase that ran elsewhere (in the background): name, seconds, result.
phase_record() {
  KV_PHASE_NAMES+=("$1")
  KV_PHASE_TIMES+=("$2")
  KV_PHASE_RESULTS+=("$3")
}

# phase NAME COMMAND...: runs the command as one phase; returns its status.
phase() {
  local name="$1"
  shift
  echo "== [$(kv_clock)] $name: started"
  local start=$SECONDS status=0
  "$@" || status=$?
  local took=$((SECONDS - start))
  local result=ok
  [ "$status" -ne 0 ] && result="FAILED (status $status)"
  echo "== [$(kv_clock)] $name: $result after $(kv_minutes "$took")"
  phase_record "$name" "$took" "$result"
  return "$status"
}

# tests_timed TITLE COMMAND...: runs a command that runs ctest and keeps
# ctest's timings for the summary's slowest test programs.
tests_timed() {
  local title="$1"
  shift
  local log
  log="$(mktemp)"
  local status=0
  "$@" 2>&1 | tee "$log"
  status="${PIPESTATUS[0]}"
  grep -q '^100% tests passed' "$log" || [ "$status" -ne 0 ] || status=1
  KV_SLOWEST_FILES+=("$log")
  KV_SLOWEST_TITLES+=("$title")
  return "$status"
}

phase_summary() {
  echo
  echo "== Phases"
  local i
  for i in "${!KV_PHASE_NAMES[@]}"; do
    printf '   %-58s %8s  %s\n' "${KV_PHASE_NAMES[$i]}" "$(kv_minutes "${KV_PHASE_TIMES[$i]}")" "${KV_PHASE_RESULTS[$i]}"
  done
  printf '   %-58s %8s\n' "from the start" "$(kv_minutes $((SECONDS - KV_PHASE_START_ALL)))"
  for i in "${!KV_SLOWEST_FILES[@]}"; do
    echo "== The ten slowest test programs: ${KV_SLOWEST_TITLES[$i]}"
    # ctest's lines: " 5/56 Test #15: test_commparams ......   Passed   63.15 sec"
    sed -n 's/^ *[0-9]*\/[0-9]* *Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "${KV_SLOWEST_FILES[$i]}" \
      | sort -rn | head -10 | awk '{ printf "   %8.1f s  %s\n", $1, $2 }'
    rm -f "${KV_SLOWEST_FILES[$i]}"
  done
}
