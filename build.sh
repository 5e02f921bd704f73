#!/usr/bin/env bash
# Builds, runs and tests Vestrel on Debian 12.
#
#   ./build.sh run                  build the Windows program and start it under Wine
#   ./build.sh test                 build everything and run every test (native, ASan+UBSan, Wine)
#   ./build.sh bench                build the native benchmarks (Release) and run them
#   ./build.sh bench wine [ARGS]    build the Windows benchmark and run it under Wine (ARGS: its own)
#   ./build.sh fuzz NAME SECONDS    build one libFuzzer target with clang and run it
#
# Each command first installs what is missing (tools/setup.sh, as root). Build folders live in
# build/: native, asan, mingw, release, fuzz, plus deps (libjpeg and ISA-L for mingw), wine (the
# prefix) and wine-template (what every prefix is copied from).
set -euo pipefail

cd "$(dirname "$0")"
root=$PWD
build=$root/build
export VESTREL_BUILD_DIR=$build
source tools/wine-env.sh

jobs=2                # the CI machine has two cores
test_timeout=300      # seconds; no test may hang a run

usage() {
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

configure() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -Wno-dev "$@" >"$dir.configure.log" ||
    { cat "$dir.configure.log" >&2; return 1; }
}

# The test builds keep only line tables as debug information: what backtraces and the
# sanitizers' reports read.
test_debug_info=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
                 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

# The test build leaves the benchmarks out: no test runs them, and `./build.sh bench` builds
# them in Release.
build_native() {
  configure "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_BENCH=OFF \
    "${test_debug_info[@]}"
  cmake --build "$build/native" -j"$jobs" "$@"
}

build_asan() {
  configure "$build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_SANITIZE=ON \
    "${test_debug_info[@]}"
  cmake --build "$build/asan" -j"$jobs"
}

# The Windows build: mingw-w64, static, with libjpeg and ISA-L built from Debian's sources once.
build_mingw() {
  tools/build-mingw-jpeg.sh "$build/deps"
  tools/build-mingw-isal.sh "$build/deps"
  configure "$build/mingw" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DJPEG_INCLUDE_DIR="$build/deps/jpeg-mingw/include" \
    -DJPEG_LIBRARY="$build/deps/jpeg-mingw/lib/libjpeg.a" \
    -DISAL_INCLUDE_DIR="$build/deps/isal-mingw/include" \
    -DISAL_LIBRARY="$build/deps/isal-mingw/lib/libisal.a"
  cmake --build "$build/mingw" -j"$jobs" "$@"
}

run_ctest() {
  local dir=$1
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout "$test_timeout" \
    --no-tests=error 2>&1 | tee "$dir.ctest.log"
}

# Windows tests need the Wine prefix, an X display and one Wine server for the whole run.
test_mingw() {
  trap vestrel_wine_stop EXIT
  vestrel_wine_prefix
  vestrel_xvfb_start
  vestrel_wine_start
  run_ctest "$build/mingw"
}

cmd_run() {
  build_mingw --target vestrel vestrel_console wait_window
  local exe=$build/mingw/src/app/vestrel.exe
  local wait_window=$build/mingw/tests/e2e/wait_window.exe
  echo "run: $exe ($(stat -c %s "$exe") bytes; debug information in $exe.debug)"
  if [[ -n ${DISPLAY:-} ]]; then
    exec tools/wine-run "$exe"
  fi

  # No display: show it in Xvfb, take a screenshot of the screen and close it again.
  trap vestrel_wine_stop EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  vestrel_wine_prefix
  vestrel_xvfb_start
  vestrel_wine_start
  wine "$exe" </dev/null &
  local vestrel_pid=$!
  wine "$wait_window" --title Vestrel --timeout-ms 30000
  sleep 1 # let it paint
  import -window root "$build/vestrel-main-window.png"
  echo "run: screenshot in $build/vestrel-main-window.png"
  sleep 3
  wine "$wait_window" --title Vestrel --close --timeout-ms 10000
  wait "$vestrel_pid"
}

# Runs one phase of the test command in a subshell, timing it and recording its result without
# stopping the other phases. Call it as a plain command, never in a condition or a && list:
# bash would switch `set -e` off inside it.
phase_results=()
failed_phases=0
phase_status=0
phase() {
  local name=$1
  shift
  echo
  echo "==== $name"
  local start=$SECONDS result=passed
  set +e
  (set -e; "$@")
  phase_status=$?
  set -e
  if ((phase_status != 0)); then
    result="FAILED ($phase_status)"
    failed_phases=$((failed_phases + 1))
  fi
  phase_results+=("$(printf '%-13s %5d s  %s' "$name" $((SECONDS - start)) "$result")")
}

# Adds up the closing lines of the ctest runs ("N% tests passed, F tests failed out of T").
count_tests() {
  local passed=0 failed=0 skipped=0 log line total fail skip
  for log in "$@"; do
    [[ -f $log ]] || continue
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1) || continue
    fail=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    skip=$(grep -cE '\(Skipped\)$' "$log" || true)
    passed=$((passed + total - fail - skip))
    failed=$((failed + fail))
    skipped=$((skipped + skip))
  done
  echo "$passed passed, $failed failed, $skipped skipped"
}

# Makes the Wine prefix in the background: its output goes to wine-prefix.log, its exit status
# to wine-prefix.status, for wait_for_wine_prefix (a phase's subshell cannot wait for it).
make_wine_prefix() {
  set +e
  (set -e; vestrel_wine_prefix) >"$build/wine-prefix.log" 2>&1
  echo $? >"$build/wine-prefix.status"
}

wait_for_wine_prefix() {
  local pid=$1
  while [[ ! -s $build/wine-prefix.status ]] && kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
  cat "$build/wine-prefix.log"
  [[ -s $build/wine-prefix.status ]] || { echo "wine: making the prefix ended early" >&2; return 1; }
  return "$(<"$build/wine-prefix.status")"
}

cmd_test() {
  local logs=("$build/native.ctest.log" "$build/asan.ctest.log" "$build/mingw.ctest.log")
  rm -f "${logs[@]}" "$build/wine-prefix.status"
  phase "native build" build_native
  if ((phase_status == 0)); then phase "native tests" run_ctest "$build/native"; fi
  phase "asan build" build_asan
  if ((phase_status == 0)); then phase "asan tests" run_ctest "$build/asan"; fi
  # Making the Wine prefix mostly waits on Wine's own programs starting: it runs beside the
  # Windows build, and its phase is what is left of it after that build.
  make_wine_prefix &
  local prefix_pid=$!
  phase "mingw build" build_mingw
  local mingw_status=$phase_status
  phase "wine prefix" wait_for_wine_prefix "$prefix_pid"
  if ((mingw_status == 0 && phase_status == 0)); then phase "wine tests" test_mingw; fi

  echo
  echo "==== Summary"
  printf '%s\n' "${phase_results[@]}"
  printf '%-13s %5d s\n' total "$SECONDS"
  ((failed_phases == 0)) || echo "FAILED: $failed_phases phase(s)"
  echo "Tests: $(count_tests "${logs[@]}")"
  ((failed_phases == 0))
}

# Grab against the plain loop of its three messages per page, under Wine in Xvfb like the tests.
cmd_bench_wine() {
  build_mingw --target harvest_floor_bench
  trap vestrel_wine_stop EXIT
  vestrel_wine_prefix
  vestrel_xvfb_start
  vestrel_wine_start
  wine "$build/mingw/tests/e2e/harvest_floor_bench.exe" "$@" </dev/null
}

cmd_bench() {
  if [[ ${1:-} == wine ]]; then
    shift
    cmd_bench_wine "$@"
    return
  fi
  configure "$build/release" -DCMAKE_BUILD_TYPE=Release -DVESTREL_TESTS=OFF
  cmake --build "$build/release" -j"$jobs"
  local found=0 exe
  for exe in "$build/release/bench"/*; do
    [[ -f $exe && -x $exe ]] || continue
    found=1
    echo "==== $(basename "$exe")"
    "$exe"
  done
  ((found)) || echo "bench: no benchmarks yet"
}

# Fuzzing runs with libFuzzer's memory limits and a time limit per input (the sanitizers slow
# a decode several times), so that a decompression bomb or a loop is a finding and not a slow
# run. Seeds: the hostile files the tests generate, the peer pictures and fuzz/corpus/NAME.
fuzz_rss_limit_mb=2048
fuzz_malloc_limit_mb=1100
fuzz_timeout_s=60

cmd_fuzz() {
  [[ $# -eq 2 && $2 =~ ^[0-9]+$ ]] || usage
  local name=$1 seconds=$2
  configure "$build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_FUZZ=ON \
    -DVESTREL_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build "$build/fuzz" -j"$jobs" --target "$name"
  build_native --target write-hostile-files
  local hostile=$build/fuzz/seeds/hostile
  rm -rf "$hostile"
  "$build/native/tests/hostile/write-hostile-files" "$hostile"

  # New inputs go to the build folder; every seed folder is only read.
  local corpus=$build/fuzz/corpus/$name seeds=("$hostile") dir
  mkdir -p "$corpus"
  [[ -d fuzz/corpus/$name ]] && seeds+=("fuzz/corpus/$name")
  for dir in "$root"/../shared/testdata/peers/{png,gif,jpeg,bmp}; do
    [[ -d $dir ]] && seeds+=("$dir")
  done
  "$build/fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
    -rss_limit_mb="$fuzz_rss_limit_mb" -malloc_limit_mb="$fuzz_malloc_limit_mb" \
    -timeout="$fuzz_timeout_s" \
    "$corpus" "${seeds[@]}"
}

[[ $# -ge 1 ]] || usage
command=$1
shift
tools/setup.sh
mkdir -p "$build"
case $command in
  run) cmd_run "$@" ;;
  test) cmd_test "$@" ;;
  bench) cmd_bench "$@" ;;
  fuzz) cmd_fuzz "$@" ;;
  *) usage ;;
esac
