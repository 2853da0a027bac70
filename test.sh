#!/usr/bin/env bash
# Installs the packages of building, playing and testing, builds, and runs
# every test headless: the formatting check, the normal build under Xvfb with
# Mesa's software OpenGL, every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the OpenGL tests under Xvfb too), and each fuzz
# target for a bounded time. Each stage that runs tests starts from empty
# caches, as on a freshly booted machine.
set -euo pipefail
cd "$(dirname "$0")"

JOBS=$(nproc)
FUZZ_SECONDS=${ZV_FUZZ_SECONDS:-20}
# Build directories: $B, $B-asan, $B-fuzz (override to build beside another checkout's).
B=${ZV_BUILD_PREFIX:-build}
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
# -noreset: Xvfb otherwise resets when its last client leaves (SDL's probe
# connection does) and refuses the connection that comes next.
XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

# A private cache home, removed at the end: Mesa's shader cache (which
# otherwise outlives the run under ~/.cache and makes later runs differ from
# the first one on a new machine) and any other cache land there.
CACHES=$(mktemp -d)
trap 'rm -rf "$CACHES"' EXIT
# Points the caches at new, empty folders for the stage named $1.
fresh_caches() {
  export XDG_CACHE_HOME="$CACHES/$1"
  export MESA_SHADER_CACHE_DIR="$XDG_CACHE_HOME/mesa_shader_cache"
  mkdir -p "$MESA_SHADER_CACHE_DIR"
}

echo "== build"
./setup.sh --tests "$B"
echo "== formatting"
# Every C++ file as .clang-format lays it out.
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "formatting differs from .clang-format: run clang-format -i on the files above"
  exit 1
fi
echo "== tests (headless)"
fresh_caches tests
(cd "$B" && "${XVFB[@]}" ctest --output-on-failure -j "$JOBS")

echo "== sanitizer build"
./setup.sh --tests "$B-asan" -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BUILD_GL=ON
fresh_caches sanitizers
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
echo "== tests (address and undefined-behaviour sanitizers, no OpenGL)"
(cd "$B-asan" && ctest -LE gl --output-on-failure -j "$JOBS")
echo "== tests (address and undefined-behaviour sanitizers, OpenGL)"
gl_tests=$(cd "$B-asan" && ctest -N -L gl | grep -c 'Test *#' || true)
if [ "$gl_tests" -eq 0 ]; then
  echo "the sanitizer build has no OpenGL test"
  exit 1
fi
# Mesa's driver stays loaded to the end: closing the display would unload
# it, and what it held would then be reported as leaked by code no longer
# mapped, with no name to tell it from the game's. What the libraries under
# the window keep once it closes is suppressed by name, without the list of
# suppressions used, which would follow a game's last message on its
# standard error.
driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
suppressions=$PWD/tests/lsan_suppressions.txt
(cd "$B-asan" && "${XVFB[@]}" env LD_PRELOAD="$driver" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" \
  LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" ctest -L gl --output-on-failure -j "$JOBS")
unset ASAN_OPTIONS

echo "== fuzz targets (${FUZZ_SECONDS}s each)"
fresh_caches fuzz
# Undefined behaviour fails a target (the build does not recover from it either).
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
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
    grep -A 40 -E '^==[0-9]+==ERROR|runtime error|^SUMMARY|deadly signal' "$log" | head -n 80
    echo "fuzz target $name failed (whole output: $log; input: $B-fuzz/crash-*)"
    exit 1
  fi
  tail -n 12 "$log"
done
echo "== all tests passed"
