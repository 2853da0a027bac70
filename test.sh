#!/usr/bin/env bash
# Installs the packages of building, playing and testing, builds, and runs
# every test headless: the formatting check, the normal build under Xvfb with Mesa's software OpenGL, the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target
# for a bounded time.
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
echo "== formatting"
# Every C++ file as .clang-format lays it out.
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "formatting differs from .clang-format: run clang-format -i on the files above"
  exit 1
fi
echo "== tests (headless)"
# -noreset: Xvfb otherwise resets when its last client leaves (SDL's probe
# connection does) and refuses the connection that comes next.
(cd "$B" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$JOBS")

echo "== sanitizer build"
./setup.sh --tests "$B-asan" -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BUILD_GL=OFF
echo "== tests (address and undefined-behaviour sanitizers, no OpenGL)"
(cd "$B-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -LE gl --output-on-failure -j "$JOBS")

echo "== fuzz targets (${FUZZ_SECONDS}s each)"
CC=clang CXX=clang++ ./setup.sh --tests "$B-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON -DZV_BUILD_GL=OFF
# Every target is built and run: a missing one is an error, not a skip.
shopt -s nullglob
sources=(tests/fuzz/*_fuzz.cpp)
if [ ${#sources[@]} -eq 0 ]; then
  echo "no fuzz target in tests/fuzz/"
  exit 1
fi
for source in "${sources[@]}"; do
  name=$(basename "$source" .cpp)
  target="$B-fuzz/tests/fuzz/$name"
  if [ ! -x "$target" ]; then
    echo "fuzz target $name was not built"
    exit 1
  fi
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
echo "== all tests passed"
