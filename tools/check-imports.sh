#!/bin/sh
# Checks that every Windows executable of a build imports only functions that
# Windows 95 and Windows NT 4.0 both have (tools/win95-imports.txt). Newer
# functions must be looked up at run time with GetProcAddress instead.
#
#   tools/check-imports.sh BUILD_DIR [BUILD_DIR...]
#
# Looks at every .exe and .dll under the build folders, except CMake's own
# probes, the cross-built GoogleTest and the Wine prefix. Prints the offending
# DLL!function pairs per file and exits 1 when there are any, 2 when there is
# nothing to check.
set -eu
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
allow=$here/win95-imports.txt
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

if [ $# -lt 1 ]; then
    echo "usage: check-imports.sh BUILD_DIR [BUILD_DIR...]" >&2
    exit 2
fi
command -v "$objdump" >/dev/null 2>&1 || { echo "check-imports: $objdump not found" >&2; exit 2; }

allowed=$(mktemp)
trap 'rm -f "$allowed"' EXIT
# Lower-case DLL names; function names stay as they are.
grep -v '^[[:space:]]*#' "$allow" | grep '!' |
    awk -F'!' '{ print tolower($1) "!" $2 }' | sort -u >"$allowed"

checked=0
failed=0
for build in "$@"; do
    files=$(find "$build" \( -path '*/CMakeFiles' -o -path '*/googletest' -o -path '*/wineprefix' \) -prune \
        -o -type f \( -iname '*.exe' -o -iname '*.dll' \) -print | sort)
    for file in $files; do
        checked=$((checked + 1))
        bad=$("$objdump" -p "$file" |
            awk '/^[[:space:]]*DLL Name:/ { dll = tolower($3); next }
                 /^The Export Tables|^PE File Base Relocations/ { dll = "" }
                 dll != "" && /^\t[0-9a-f]+\t +[0-9]+ / { print dll "!" $3 }' |
            sort -u | comm -23 - "$allowed")
        if [ -n "$bad" ]; then
            failed=$((failed + 1))
            echo "check-imports: $file imports functions missing on Windows 95 or NT 4:"
            echo "$bad" | sed 's/^/    /'
        fi
    done
done

if [ "$checked" -eq 0 ]; then
    echo "check-imports: no Windows executables under $*" >&2
    exit 2
fi
if [ "$failed" -ne 0 ]; then
    echo "check-imports: $failed of $checked executables FAILED"
    exit 1
fi
echo "check-imports: $checked executables import only Windows 95 / NT 4 functions"
