# The sanitizer build: the core, its tests, the host's logic and update tests, and the fuzz targets,
# compiled by clang with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their own
# (build-asan, or TIVRA_BUILD_ASAN). Sourced by scripts/test and scripts/fuzz; expects ROOT.

ASAN_DIR="${TIVRA_BUILD_ASAN:-$ROOT/build-asan}"
# Every report stops the program; leaks are reported at exit; stacks name source lines.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for s in llvm-symbolizer llvm-symbolizer-14; do
  if command -v "$s" >/dev/null; then export ASAN_SYMBOLIZER_PATH="$(command -v "$s")"; break; fi
done

# The fuzz targets: tests/fuzz/<name>_fuzz.cpp, seeds in tests/fuzz/seeds/<name>/.
asan_fuzz_targets() {
  local f
  for f in "$ROOT"/tests/fuzz/*_fuzz.cpp; do basename "$f" .cpp; done
}

# Configures the folder and builds the given targets; when none is given, every test program
# (<name>_tests, as ctest runs them) and every fuzz target.
asan_build() {
  local targets=("$@") launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ROOT")}" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  # Line tables only: enough for the reports to name source lines, and far quicker to build.
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
    -DTIVRA_SANITIZE=ON "${launcher[@]}" >/dev/null
  if [ ${#targets[@]} = 0 ]; then
    mapfile -t targets < <(ninja -C "$ASAN_DIR" -t targets all | grep -v '^cmake_' |
      sed -n 's/^\([A-Za-z0-9_]*_\(tests\|fuzz\)\): .*/\1/p' | sort -u)
  fi
  cmake --build "$ASAN_DIR" -j "${TIVRA_JOBS:-$(nproc)}" --target "${targets[@]}"
}
