#!/usr/bin/env bash
# Installs, builds and runs every test headless: once in the normal build,
# again built with AddressSanitizer and UndefinedBehaviorSanitizer, and in the
# Windows build under Wine (KV_SKIP_SANITIZERS=1, KV_SKIP_WINDOWS=1 leave them
# out).  Each phase prints its start and its time, and a summary at the end
# gives all phases and the slowest test programs of each run.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
source scripts/lib/phases.sh
export QT_QPA_PLATFORM=offscreen
# Many tests wait on time-outs of agents and programs: one job more than cores.
jobs="$(($(nproc) + 1))"
windows=1
[ "${KV_SKIP_WINDOWS:-0}" = "1" ] && windows=0
sanitizers=1
[ "${KV_SKIP_SANITIZERS:-0}" = "1" ] && sanitizers=0
failed=0

finish() {
  phase_summary
  exit "$failed"
}

# One install for every phase: apt-get runs once.
extra=""
[ "$windows" = 1 ] && extra="$(scripts/windows.sh --packages)"
phase "installing packages" env KV_INSTALL_ONLY=1 KV_EXTRA_PACKAGES="$extra" scripts/setup.sh || { failed=1; finish; }

# Static Qt, pugixml and net-snmp for mingw take the longest and need nothing
# of the Linux phases: they build beside them, in the background, into the
# cache outside the clone.  The Linux phases run at a lower priority so that
# this, the longest chain, is never the one that waits.
toolchain_pid=""
toolchain_log="$(mktemp)"
toolchain_start=$SECONDS
if [ "$windows" = 1 ]; then
  echo "== [$(kv_clock)] Windows toolchain: started in the background (log at the end of its phase)"
  scripts/windows.sh --toolchain-only >"$toolchain_log" 2>&1 &
  toolchain_pid=$!
fi
linux_nice=""
[ -n "$toolchain_pid" ] && linux_nice="nice -n 5"

if phase "Linux build" $linux_nice scripts/setup.sh; then
  phase "Linux tests" tests_timed linux ctest --test-dir build --output-on-failure -j"$jobs" || failed=1
else
  failed=1
fi

if [ "$sanitizers" = 1 ]; then
  # Qt and fontconfig keep caches until exit: leak reports there say nothing
  # about this code, so leak detection is off; every other finding fails.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  if phase "sanitizer build" env KV_BUILD_DIR=build-asan KV_CMAKE_ARGS="-DKV_SANITIZE=ON" $linux_nice scripts/setup.sh; then
    phase "sanitizer tests" tests_timed sanitizers ctest --test-dir build-asan --output-on-failure -j"$jobs" || failed=1
  else
    failed=1
  fi
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi

if [ "$windows" = 1 ]; then
  echo "== [$(kv_clock)] Windows toolchain: waiting for the background build"
  wait_start=$SECONDS
  status=0
  wait "$toolchain_pid" || status=$?
  cat "$toolchain_log"
  rm -f "$toolchain_log"
  result=ok
  [ "$status" -ne 0 ] && result="FAILED (status $status)"
  phase_record "Windows toolchain (in the background from the start)" $((SECONDS - toolchain_start)) "$result"
  phase_record "Windows toolchain: waited for after the Linux phases" $((SECONDS - wait_start)) "$result"
  echo "== [$(kv_clock)] Windows toolchain: $result, $(kv_minutes $((SECONDS - toolchain_start))) from its start"
  if [ "$status" -ne 0 ]; then
    failed=1
  elif phase "Windows build" scripts/windows.sh --project; then
    phase "tests under Wine" tests_timed wine scripts/windows.sh --wine-tests || failed=1
  else
    failed=1
  fi
fi
finish
