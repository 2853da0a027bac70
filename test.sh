#!/usr/bin/env bash
# Installs the packages of building, playing and testing, builds, and runs
# every test headless: the normal build under Xvfb
# with Mesa's software OpenGL, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"

JOBS=$(nproc)
FUZZ_SECONDS=${ZV_FUZZ_SECONDS:-20}
# Build directories: $B, $B-asan, $B-fuzz (override to build beside another checkout's).
B=${ZV_BUILD_PREFIX:-build}
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1

echo "== build"
./setup.sh --tests "$B"
echo "== tests (headless)"
# -noreset: Xvfb otherwise resets when its last client leaves (SDL's probe
# connection does) and refuses the connection that comes next.
(cd "$B" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$JOBS")

echo "== sanitizer build"
./setup.sh --tests "$B-asan" -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BUILD_GL=OFF
echo "== tests (address and undefined-behaviour sanitizers, no OpenGL)"
(cd "$B-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -LE gl --output-on-failure -j "$JOBS")

if [ -d tests/fuzz ] && ls tests/fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  echo "== fuzz targets (${FUZZ_SECONDS}s each)"
  CC=clang CXX=clang++ ./setup.sh --tests "$B-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON -DZV_BUILD_GL=OFF
  for target in "$B-fuzz"/tests/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$B-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=tests/fuzz/corpus/$name
    [ -d "$seeds" ] || seeds=
    echo "-- $name"
    log="$B-fuzz/$name.log"
    if ! "$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 -artifact_prefix="$B-fuzz/" "$corpus" $seeds >"$log" 2>&1; then
      grep -A 40 -E '^==[0-9]+==ERROR|^SUMMARY|deadly signal' "$log" | head -n 80
      echo "fuzz target $name failed (whole output: $log; input: $B-fuzz/crash-*)"
      exit 1
    fi
    tail -n 12 "$log"
  done
fi
echo "== all tests passed"
