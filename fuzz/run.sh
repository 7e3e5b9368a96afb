#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time,
# starting from fuzz/corpus/<target> and the past findings in fuzz/regressions/<target>.
# Fails on any finding; the input that broke a property is left in build-fuzz/findings/<target>/.
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_JOBS      targets run at once (default: half the CPUs)
#   FUZZ_TARGETS   targets to run (default: every fuzz/<target>_fuzz.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
every_target=()
for source in fuzz/*_fuzz.cpp; do
  source=${source#fuzz/}
  every_target+=("${source%_fuzz.cpp}")
done
targets=${FUZZ_TARGETS:-${every_target[*]}}
build=build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTEX_FUZZ=ON -DZANTEX_TESTS=OFF -DZANTEX_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# Largest input per target: message texts must be able to grow past 32,512 bytes and user
# files past a few records of the largest length.
max_len() {
  case "$1" in
    msgs | msgs_full | inspect_wcexport | inspect_cvnmsgs) echo 40000 ;;
    textreader) echo 9000 ;;
    users | users_full | inspect_wcusers | inspect_cvnusers) echo 20000 ;;
    *) echo 2048 ;;
  esac
}

# Targets run side by side, FUZZ_JOBS at a time (default: one per two CPUs), each into its own log.
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

run_target() {
  local target=$1
  local binary="$build/fuzz/${target}_fuzz"
  local work="$build/corpus/$target"        # grows while fuzzing; the seeds in the repo stay as they are
  local findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  local seeds=(fuzz/corpus/"$target")
  [ -d fuzz/regressions/"$target" ] && seeds+=(fuzz/regressions/"$target")
  "$binary" "$work" "${seeds[@]}" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$build/$target.log" 2>&1
}

declare -A pids=()
for target in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "== $target: ${seconds}s"
  run_target "$target" &
  pids[$target]=$!
done

status=0
for target in $targets; do
  if ! wait "${pids[$target]}"; then
    echo "!! $target: finding (see $build/$target.log):"
    grep -E "property broken|ERROR: |SUMMARY|Test unit written" "$build/$target.log" | head -20 || true
    status=1
  else
    echo "$target: $(grep -E "^stat::number_of_executed_units|Done [0-9]+ runs" "$build/$target.log" | tail -1 || true)"
  fi
done
if [ "$status" -ne 0 ]; then
  echo "fuzzing found problems: copy each input from $build/findings/<target>/ into fuzz/regressions/<target>/"
fi
exit "$status"
