#!/bin/sh
# Builds the release package: Zirkonpack.exe, zrk.exe (Windows), zrk (Linux)
# and the user guide with its screenshots, as a folder and a zip under out/:
#   scripts/package.sh            -> out/Zirkonpack-<version>/ and out/Zirkonpack-<version>.zip
# Release builds in build/package-win (the win32 thread model of the cross
# compiler, whose runtime imports only what Windows 95 has) and
# build/package-native. The Linux zrk
# embeds the very stub that the Windows build made, so both write identical
# self-extracting executables.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${ZRK_JOBS:-$(nproc 2>/dev/null || echo 2)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

if [ -x scripts/setup.sh ]; then scripts/setup.sh; fi

version=$(sed -n 's/^project(Zirkonpack VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
name=Zirkonpack-$version
win=build/package-win
native=build/package-native

echo "package: Windows build ($win)"
cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZRK_TESTS=OFF -DZRK_MINGW_THREADS=win32 >"$win.log" 2>&1 ||
    { cat "$win.log" >&2; exit 1; }
cmake --build "$win" >>"$win.log" 2>&1 || { tail -40 "$win.log" >&2; exit 1; }

stub=$win/stub/stub.exe
[ -f "$stub" ] || { echo "package: the Windows build made no stub ($stub)" >&2; exit 1; }

echo "package: Linux build ($native)"
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZRK_TESTS=OFF \
    -DZRK_STUB_IMAGE_FILE="$root/$stub" >"$native.log" 2>&1 || { cat "$native.log" >&2; exit 1; }
cmake --build "$native" >>"$native.log" 2>&1 || { tail -40 "$native.log" >&2; exit 1; }

find_one() {  # find_one DIR NAME: the built file NAME below DIR
    f=$(find "$1" -name "$2" -type f -not -path '*/CMakeFiles/*' | head -n 1)
    [ -n "$f" ] || { echo "package: $2 was not built in $1" >&2; exit 1; }
    echo "$f"
}
app=$(find_one "$win" Zirkonpack.exe)
zrkexe=$(find_one "$win" zrk.exe)
zrk=$(find_one "$native" zrk)

out=out/$name
rm -rf "$out" "out/$name.zip"
mkdir -p "$out/docs"
cp "$app" "$zrkexe" "$out/"
cp "$zrk" "$out/zrk"
chmod 755 "$out/zrk"
# Symbols are of no use to the users; resources (the stub inside
# Zirkonpack.exe) are not touched by stripping.
i686-w64-mingw32-strip "$out/Zirkonpack.exe" "$out/zrk.exe"
strip "$out/zrk"
cp docs/USER_GUIDE.md "$out/docs/"
if [ -d docs/screenshots ]; then
    mkdir -p "$out/docs/screenshots"
    # Only the pictures the guide shows.
    for shot in $(sed -n 's/.*](screenshots\/\([^)]*\)).*/\1/p' docs/USER_GUIDE.md); do
        [ -f "docs/screenshots/$shot" ] && cp "docs/screenshots/$shot" "$out/docs/screenshots/"
    done
fi
(cd out && zip -q -r "$name.zip" "$name")

echo "package: out/$name/ and out/$name.zip"
ls -l "$out" "out/$name.zip" | sed 's/^/  /'
echo "  stub: $(wc -c <"$stub") bytes"
