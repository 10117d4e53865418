#!/bin/sh
# zrk.exe under Wine with damaged archives: a solid archive whose second
# block has lost its head gives back every file outside that block and
# names the others; an archive whose directory claims the rest of a large
# sparse file is refused without running out of memory.
# Usage: zrk_exe_damage_under_wine.sh ZRK.EXE WINE-RUN
set -eu
zrk=$1
run=$2
work=$(mktemp -d /tmp/zrk-exe-damage.XXXXXX)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/wine_shell_helpers.sh"
# The little-endian u32 at a byte offset of a file.
u32() { od -An -tu4 -j "$2" -N 4 "$1" | tr -d ' '; }
# Writes a little-endian u64 at a byte offset of a file.
put_u64() {
    value=$3
    bytes=""
    for _ in 1 2 3 4 5 6 7 8; do
        bytes="$bytes$(printf '\\%03o' $((value % 256)))"
        value=$((value / 256))
    done
    printf "$bytes" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

# Twelve files of about 250 KB: three solid blocks of 1 MiB or less.
mkdir -p "$work/tree"
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
    seq $((i * 100000)) $((i * 100000 + 36000)) >"$work/tree/file$i.txt"
done
zrk a -2 "$(win "$work/s.zrk")" "$(win "$work/tree")" >"$work/pack.log" 2>&1 || fail "packing: $(cat "$work/pack.log")"

# The second block starts behind the first: its head is 8 bytes ("ZRB0"),
# 24 ("ZRB1") or 28 ("ZRB2"), then the main and side streams.
tag=$(dd if="$work/s.zrk" bs=1 skip=16 count=4 2>/dev/null)
case $tag in
    ZRB0) second=$((16 + 8 + $(u32 "$work/s.zrk" 20))) ;;
    ZRB1) second=$((16 + 24 + $(u32 "$work/s.zrk" 32) + $(u32 "$work/s.zrk" 36))) ;;
    ZRB2) second=$((16 + 28 + $(u32 "$work/s.zrk" 32) + $(u32 "$work/s.zrk" 36))) ;;
    *) fail "no block at the start of the data area" ;;
esac
printf 'XXXXXXXXXXXXXXXXXXXXXXXXXXXX' | dd of="$work/s.zrk" bs=1 seek="$second" conv=notrunc 2>/dev/null

status=0
zrk x "$(win "$work/s.zrk")" -o "$(win "$work/out")" >"$work/x.log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "unpacking the damaged archive: exit $status, expected 2: $(cat "$work/x.log")"
grep -q "files damaged" "$work/x.log" || fail "no damage summary: $(cat "$work/x.log")"
damaged=0
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
    # zrk.exe shows stored names with their backslashes.
    if grep -q "file$i.txt' is damaged" "$work/x.log"; then
        damaged=$((damaged + 1))
    else
        cmp -s "$work/tree/file$i.txt" "$work/out/tree/file$i.txt" || fail "file$i.txt not named, yet not intact"
    fi
done
grep -q "$damaged of 12 files damaged" "$work/x.log" || fail "summary does not count $damaged: $(cat "$work/x.log")"
[ "$damaged" -ge 1 ] && [ "$damaged" -le 6 ] || fail "$damaged files damaged by one block"
# Stored in name order: file1, file10, file11, file12, file2, ..., file9.
cmp -s "$work/tree/file1.txt" "$work/out/tree/file1.txt" || fail "file1.txt, before the damage, not intact"
cmp -s "$work/tree/file9.txt" "$work/out/tree/file9.txt" || fail "file9.txt, behind the damage, not intact"

# A directory length that claims the rest of a 768 MiB sparse file.
printf small >"$work/small.txt"
zrk a "$(win "$work/h.zrk")" "$(win "$work/small.txt")" >"$work/pack2.log" 2>&1 || fail "packing: $(cat "$work/pack2.log")"
header=$(u32 "$work/h.zrk" 8)
size=$((768 * 1024 * 1024))
truncate -s "$size" "$work/h.zrk"
put_u64 "$work/h.zrk" $((header + 8)) $((size - header))
status=0
zrk l "$(win "$work/h.zrk")" >"$work/l.log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "listing the sparse archive: exit $status, expected 2: $(cat "$work/l.log")"
grep -q "not a readable archive" "$work/l.log" || fail "no clear message: $(cat "$work/l.log")"
echo "zrk.exe under Wine: $damaged of 12 files lost with one solid block's head; the sparse claim refused"
