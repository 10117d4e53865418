#!/bin/bash
# The main job: builds what is needed and runs it.
#   - scripts/setup.sh (installs what is missing);
#   - native Release build (preset native-release);
#   - packs a sample folder with zrk into out/sample.zrk, lists and checks
#     it, unpacks it into out/unpacked and compares it with the original;
#   - the Windows programs (preset windows-release, for Windows 95 to XP),
#     copied to out/windows/; the Windows zrk.exe checks the archive under
#     Wine.
# Outputs land in out/. Environment: ZRK_BUILD_ROOT (default build/),
# ZRK_JOBS (default all cores), ZRK_SAMPLE (folder to pack; default the
# C++ standard headers and the repository's docs).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_root=${ZRK_BUILD_ROOT:-$root/build}
jobs=${ZRK_JOBS:-$(nproc)}
out=$root/out
mkdir -p "$out" "$build_root/logs"
logs=$build_root/logs

sh scripts/setup.sh

build_preset() {  # preset target...
    local preset=$1 dir=$build_root/$1
    shift
    cmake --preset "$preset" -B "$dir" >"$logs/run-$preset-configure.log" 2>&1 || {
        tail -20 "$logs/run-$preset-configure.log"; return 1; }
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$dir" -j "$jobs" "${targets[@]}" >"$logs/run-$preset-build.log" 2>&1 || {
        grep -E 'error:|FAILED:' "$logs/run-$preset-build.log" | head -20; return 1; }
}

echo "== native Release build"
native=$build_root/native-release
build_preset native-release zrk
mkdir -p "$out/native"
cp "$native/cli/zrk" "$out/native/zrk"
zrk=$out/native/zrk

sample=$out/sample
rm -rf "$sample" "$out/unpacked" "$out/sample.zrk" "$out/sample-solid.zrk"
mkdir -p "$sample"
if [ -n "${ZRK_SAMPLE:-}" ]; then
    cp -a "$ZRK_SAMPLE" "$sample/"
else
    cp -a docs "$sample/docs"
    gxx=$(ls -d /usr/include/c++/* 2>/dev/null | sort -V | tail -1)
    [ -n "$gxx" ] && cp -a "$gxx" "$sample/include-c++"
fi
files=$(find "$sample" -type f | wc -l)
bytes=$(du -sb "$sample" | cut -f1)
echo "== packing $files files, $bytes bytes from out/sample"

timed() {  # label command...: runs the command quietly, prints its time
    local start end
    start=$(date +%s.%N)
    "${@:2}" >/dev/null
    end=$(date +%s.%N)
    awk -v l="$1" -v a="$start" -v b="$end" 'BEGIN { printf "   %-28s %.2f s\n", l, b - a }'
}
(cd "$out" && timed "pack (per-file)" "$zrk" a -y sample.zrk sample)
(cd "$out" && timed "pack (solid)" "$zrk" a -2 -y sample-solid.zrk sample)
(cd "$out" && timed "check" "$zrk" t sample.zrk)
(cd "$out" && timed "unpack" "$zrk" x -y -o unpacked sample.zrk)
for archive in sample.zrk sample-solid.zrk; do
    size=$(stat -c %s "$out/$archive")
    awk -v n="$archive" -v s="$size" -v b="$bytes" 'BEGIN { printf "   %s: %d bytes (%.1f%% of the input)\n", n, s, 100 * s / b }'
done
"$zrk" l "$out/sample.zrk" >"$out/sample-listing.txt"
if diff -r "$sample" "$out/unpacked/sample" >"$logs/run-compare.log" 2>&1; then
    echo "   unpacked copy is identical to the input"
else
    echo "   unpacked copy DIFFERS from the input (see $logs/run-compare.log)"
    exit 1
fi

echo "== Windows executables (Windows 95 to XP)"
winrel=$build_root/windows-release
winrel_ok=1
cmake --preset windows-release -B "$winrel" >"$logs/run-windows-release-configure.log" 2>&1 &&
    cmake --build "$winrel" -j "$jobs" -- -k 0 >"$logs/run-windows-release-build.log" 2>&1 || winrel_ok=0
rm -rf "$out/windows"
mkdir -p "$out/windows"
# The programs and the stub they carry; nothing else of the build.
for exe in app/Zirkonpack.exe cli/zrk.exe stub/stub.exe; do
    [ -f "$winrel/$exe" ] && cp "$winrel/$exe" "$out/windows/"
done
if [ "$winrel_ok" = 0 ]; then
    echo "   parts of the Windows build failed (see $logs/run-windows-release-build.log)"
fi
ls "$out/windows"
if [ -f "$out/windows/zrk.exe" ] && [ -f "$out/sample.zrk" ]; then
    if ZRK_WINEPREFIX=$winrel/wineprefix cmake/wine-run.sh "$out/windows/zrk.exe" t "$out/sample.zrk" \
        >"$logs/run-wine-check.log" 2>&1; then
        echo "   zrk.exe under Wine checked out/sample.zrk: ok"
    else
        echo "   zrk.exe under Wine could not check out/sample.zrk (see $logs/run-wine-check.log)"
    fi
    cmake/wine-run.sh --stop "$winrel" >/dev/null 2>&1 || true
fi

echo "== outputs in $out"
