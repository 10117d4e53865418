#!/bin/sh
# Builds the release package: Zirkonpack.exe, zrk.exe (Windows), zrk (Linux),
# readme.txt and the user guide with its screenshots, as a folder and a zip
# under out/:
#   scripts/package.sh            -> out/Zirkonpack-<version>/ and out/Zirkonpack-<version>.zip
# The Windows programs come from the windows-release preset, the build that
# the tests check (win32 thread model, imports only what Windows 95 has). The
# Linux zrk (native-release preset in build/package-native) embeds the stub
# of that same build, so every program writes the very same self-extractor;
# the import check and the stub comparison run on what goes into the zip.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_root=${ZRK_BUILD_ROOT:-$root/build}
jobs=${ZRK_JOBS:-$(nproc 2>/dev/null || echo 2)}
logs=$build_root/logs
mkdir -p "$logs"

if [ -x scripts/setup.sh ]; then scripts/setup.sh; fi

version=$(sed -n 's/^project(Zirkonpack VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
name=Zirkonpack-$version
win=$build_root/windows-release
native=$build_root/package-native

build() {  # log-name configure-args...: configures and builds, or shows the log
    log=$logs/package-$1.log
    shift
    cmake "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
    dir=$(sed -n 's/^-- Build files have been written to: //p' "$log" | tail -n 1)
    cmake --build "$dir" -j "$jobs" >>"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
}

echo "package: Windows build ($win)"
build windows --preset windows-release -B "$win"
stub=$win/stub/stub.exe
app=$win/app/Zirkonpack.exe
zrkexe=$win/cli/zrk.exe
for f in "$stub" "$app" "$zrkexe"; do
    [ -f "$f" ] || { echo "package: the Windows build made no $f" >&2; exit 1; }
done

echo "package: Linux build ($native)"
build native --preset native-release -B "$native" -DZRK_BENCH=OFF -DZRK_STUB_IMAGE_FILE="$stub"
zrk=$native/cli/zrk

out=out/$name
rm -rf "$out" "out/$name.zip"
mkdir -p "$out/docs"
cp "$app" "$zrkexe" "$out/"
cp "$zrk" "$out/zrk"
chmod 755 "$out/zrk"
# Symbols are of no use to the users; resources (the stub inside
# Zirkonpack.exe) are not touched by stripping. Strip writes the time of day
# into the header of what it rewrites unless SOURCE_DATE_EPOCH names one:
# 0, as the linker left it, so that every package carries the same bytes.
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip "$out/Zirkonpack.exe" "$out/zrk.exe"
strip "$out/zrk"
# readme.txt for Notepad on Windows 95 to XP: Shift-JIS (code page 932), CRLF.
python3 -c 'import sys
text = open(sys.argv[1], encoding="utf-8").read().replace("{version}", sys.argv[2])
open(sys.argv[3], "wb").write(text.replace("\n", "\r\n").encode("cp932"))' \
    docs/readme.txt "$version" "$out/readme.txt"
cp docs/USER_GUIDE.md "$out/docs/"
# The manual page of zrk, beside it (man ./zrk.1) and where man finds it
# once the folder's man/ is on MANPATH.
cp docs/zrk.1 "$out/zrk.1"
mkdir -p "$out/man/man1"
cp docs/zrk.1 "$out/man/man1/zrk.1"
if [ -d docs/screenshots ]; then
    mkdir -p "$out/docs/screenshots"
    # Only the pictures the guide shows.
    for shot in $(sed -n 's/.*](screenshots\/\([^)]*\)).*/\1/p' docs/USER_GUIDE.md); do
        [ -f "docs/screenshots/$shot" ] && cp "docs/screenshots/$shot" "$out/docs/screenshots/"
    done
fi

echo "package: checks of what is packaged"
tools/check-imports.sh "$out" | sed 's/^/  /'
# No time of the build in the Windows programs' headers (the PE time stamp).
python3 -c 'import struct, sys
for path in sys.argv[1:]:
    image = open(path, "rb").read()
    header = struct.unpack_from("<I", image, 0x3C)[0]
    if struct.unpack_from("<I", image, header + 8)[0] != 0:
        sys.exit("package: %s carries a time stamp" % path)' "$out/Zirkonpack.exe" "$out/zrk.exe"
# The self-extractor zrk writes starts with the stub byte for byte, and
# Zirkonpack.exe carries the same stub as its resource.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/in"
echo sample >"$scratch/in/a.txt"
"$out/zrk" a --sfx -y "$scratch/s.exe" "$scratch/in" >/dev/null
stub_size=$(wc -c <"$stub")
head -c "$stub_size" "$scratch/s.exe" | cmp -s - "$stub" ||
    { echo "package: zrk a --sfx writes a stub that differs from $stub" >&2; exit 1; }
python3 -c 'import sys; sys.exit(open(sys.argv[1], "rb").read() not in open(sys.argv[2], "rb").read())' \
    "$stub" "$out/Zirkonpack.exe" ||
    { echo "package: Zirkonpack.exe does not carry $stub" >&2; exit 1; }
echo "  zrk a --sfx and Zirkonpack.exe carry the stub of $win ($stub_size bytes)"

# The zip gets one time for every entry (SOURCE_DATE_EPOCH, or else the time
# of the last commit), no extra fields and a fixed order and modes, so that
# two runs over the same sources give the same zip; the check reads it back
# and writes it a second time.
stamp=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 946684800)}
python3 tools/release_zip.py write "$out" "out/$name.zip" "$stamp"
python3 tools/release_zip.py check "$out" "out/$name.zip" "$stamp" ||
    { echo "package: out/$name.zip is not the folder zipped with fixed times" >&2; exit 1; }
python3 tools/release_zip.py write "$out" "$scratch/again.zip" "$stamp"
cmp -s "out/$name.zip" "$scratch/again.zip" ||
    { echo "package: zipping $out twice gives two different zips" >&2; exit 1; }
echo "  out/$name.zip: every entry at $(date -u -d "@$stamp" '+%Y-%m-%d %H:%M:%S') UTC, no extra fields"

echo "package: out/$name/ and out/$name.zip"
ls -l "$out" "out/$name.zip" | sed 's/^/  /'
