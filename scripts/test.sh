#!/bin/bash
# Every test of the project, in one command:
#   1. scripts/setup.sh (installs what is missing),
#   2. native Debug build with AddressSanitizer + UBSan and its tests,
#   3. Windows build (posix thread model) and its tests under Wine, window
#      tests (label "gui", each starts its own Xvfb) with less parallelism,
#   4. Windows release build (win32 thread model) and the Windows 95 / NT 4
#      import check of its executables,
#   5. when clang works: the fuzz targets (label "fuzz"), each for
#      ZRK_FUZZ_SECONDS seconds.
# Closes with "ZRK_TESTS: N passed, M failed"; exits non-zero when anything
# failed. Environment: ZRK_BUILD_ROOT (default build/), ZRK_JOBS (default all
# cores), ZRK_FUZZ_SECONDS (default 60).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_root=${ZRK_BUILD_ROOT:-$root/build}
jobs=${ZRK_JOBS:-$(nproc)}
fuzz_seconds=${ZRK_FUZZ_SECONDS:-60}
logs=$build_root/logs
mkdir -p "$logs"

passed=0
failed=0
failures=()

note_failure() {  # name
    failed=$((failed + 1))
    failures+=("$1")
}

# configure_and_build PRESET [TARGET [CONFIGURE-ARGS...]]: a failure counts
# as one failed test; the build goes on past errors so that the other
# targets' tests still run.
configure_and_build() {
    local preset=$1 target=${2:-} dir=$build_root/$1 start=$SECONDS
    shift; [ $# -gt 0 ] && shift
    echo "== $preset: configure and build ($dir)"
    if ! cmake --preset "$preset" -B "$dir" "$@" >"$logs/$preset-configure.log" 2>&1; then
        tail -20 "$logs/$preset-configure.log"
        note_failure "$preset: configure"
        return 1
    fi
    local args=(--build "$dir" -j "$jobs")
    [ -n "$target" ] && args+=(--target "$target")
    if ! cmake "${args[@]}" -- -k 0 >"$logs/$preset-build.log" 2>&1; then
        grep -E 'error:|FAILED:' "$logs/$preset-build.log" | head -40
        note_failure "$preset: build"
    fi
    echo "   built in $((SECONDS - start)) s"
    return 0
}

# run_ctest LOGNAME DIR CTEST-ARGS...: adds the counts from CTest's summary.
run_ctest() {
    local name=$1 dir=$2
    shift 2
    local log=$logs/$name-ctest.log start=$SECONDS
    (cd "$dir" && ctest --output-on-failure --timeout 900 "$@") >"$log" 2>&1
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    if [ -n "$summary" ]; then
        local bad total
        bad=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/')
        total=$(echo "$summary" | sed -E 's/.*out of ([0-9]+).*/\1/')
        passed=$((passed + total - bad))
        failed=$((failed + bad))
        echo "   $name: $summary ($((SECONDS - start)) s)"
        if [ "$bad" -ne 0 ]; then
            sed -n '/The following tests FAILED/,$p' "$log" | head -60
            failures+=("$name: $bad tests (see $log)")
        fi
    elif grep -q 'No tests were found' "$log"; then
        echo "   $name: no tests"
    else
        tail -30 "$log"
        note_failure "$name: ctest did not finish (see $log)"
    fi
}

echo "== setup"
if ! sh scripts/setup.sh; then
    echo "ZRK_TESTS: 0 passed, 1 failed"
    exit 1
fi

# Native: sanitizers on.
if configure_and_build native-debug; then
    run_ctest native-debug "$build_root/native-debug" -j "$jobs" -LE 'gui|slow'
    run_ctest native-debug-gui "$build_root/native-debug" -j 2 -L gui
fi

# Slow tests (a file over 4 GiB streamed through the engine) in an optimised
# build: under the sanitizers the same test takes ten times as long.
if configure_and_build native-release archive_large_file_test -DZRK_TESTS=ON; then
    run_ctest native-slow "$build_root/native-release" -L slow
fi

# Windows tests under Wine; the prefix's wineserver is stopped however the
# run ends.
windows_dir=$build_root/windows
trap 'cmake/wine-run.sh --stop "$windows_dir" 2>/dev/null || true' EXIT
if configure_and_build windows; then
    # A server or display left from an earlier run would be reused: end it.
    cmake/wine-run.sh --stop "$windows_dir" 2>/dev/null || true
    run_ctest windows "$windows_dir" -j "$jobs" -LE gui
    # Window tests, two at a time: each runs its own display and Wine prefix.
    run_ctest windows-gui "$windows_dir" -j 2 -L gui
fi
cmake/wine-run.sh --stop "$windows_dir" 2>/dev/null || true

# The executables we ship, and their import tables.
if configure_and_build windows-release; then
    echo "== import check"
    if tools/check-imports.sh "$build_root/windows-release" >"$logs/import-check.log" 2>&1; then
        passed=$((passed + 1))
        tail -1 "$logs/import-check.log"
    else
        cat "$logs/import-check.log"
        if grep -q 'no Windows executables' "$logs/import-check.log"; then
            echo "   (nothing to check yet)"
        else
            note_failure "import check"
        fi
    fi
fi

# Fuzz targets, when clang can build them.
if echo 'int main(){return 0;}' | clang++ -x c++ -fsanitize=fuzzer-no-link,address - -o /tmp/zrk-clang-probe.$$ >/dev/null 2>&1; then
    rm -f /tmp/zrk-clang-probe.$$
    if configure_and_build native-fuzz zrk_fuzz_targets -DZRK_FUZZ_SECONDS="$fuzz_seconds"; then
        fuzz_jobs=$(( jobs > 1 ? jobs / 2 : 1 ))
        run_ctest native-fuzz "$build_root/native-fuzz" -j "$fuzz_jobs" -L fuzz
    fi
else
    echo "== fuzz: clang with libFuzzer not usable, skipped"
fi

echo
if [ ${#failures[@]} -ne 0 ]; then
    echo "Failed:"
    printf '    %s\n' "${failures[@]}"
fi
echo "Total time: $SECONDS s"
echo "ZRK_TESTS: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
