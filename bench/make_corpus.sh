#!/bin/sh
# Writes the benchmark corpus list: real files found on this machine, one
# "<kind> <path>" per line. Nothing is copied or committed; the benchmark
# reads the files where they are.
#
#   bench/make_corpus.sh [list-file] [megabytes-per-kind]
#
# Kinds: "headers" (C++ standard library headers), "docs" (package
# copyright texts), "dlls" (Wine's 32-bit Windows DLLs). Files are taken in
# name order until each kind reaches its budget (default 12 MB), so the list
# is the same on every run on the same machine.
set -eu
list=${1:-corpus.list}
budget=$(( ${2:-12} * 1024 * 1024 ))

take() {
    kind=$1
    total=0
    while IFS= read -r path; do
        [ -f "$path" ] || continue
        size=$(stat -c %s "$path")
        [ "$size" -gt 0 ] || continue
        [ "$total" -lt "$budget" ] || break
        printf '%s %s\n' "$kind" "$path"
        total=$((total + size))
    done
}

{
    if [ -d /usr/include/c++ ]; then
        find /usr/include/c++ -type f | LC_ALL=C sort | take headers
    fi
    ls /usr/share/doc/*/copyright 2>/dev/null | LC_ALL=C sort | take docs
    ls /usr/lib/i386-linux-gnu/wine/i386-windows/*.dll 2>/dev/null | LC_ALL=C sort | take dlls
} > "$list"
echo "$(wc -l < "$list") files listed in $list"
