#!/bin/sh
# zrk.exe under Wine, where the Unix side makes what a Windows program meets
# only there: symbolic links that Wine follows inside the output folder.
# And unpacking into a drive's root.
# Usage: zrk_exe_under_wine.sh ZRK.EXE WINE-RUN DRIVE-C (the prefix's drive_c)
set -eu
zrk=$1
run=$2
drive_c=$3
work=$(mktemp -d /tmp/zrk-exe-test.XXXXXX)
unique=zrk-root-$$
trap 'rm -rf "$work" "$drive_c/$unique.txt" "$drive_c/$unique-dest"' EXIT

. "$(dirname "$0")/wine_shell_helpers.sh"

mkdir -p "$work/src/link" "$work/elsewhere" "$work/out"
printf planted >"$work/src/link/planted.txt"
printf new >"$work/src/f.txt"
printf kept >"$work/src/fine.txt"
printf original >"$work/elsewhere/target.txt"
zrk a "$(win "$work/a.zrk")" "$(win "$work/src/link")" "$(win "$work/src/f.txt")" \
    "$(win "$work/src/fine.txt")" >"$work/pack.log" 2>&1 || fail "packing: $(cat "$work/pack.log")"

# A link to a folder and a link to a file, already in the output folder.
ln -s ../elsewhere "$work/out/link"
ln -s ../elsewhere/target.txt "$work/out/f.txt"
status=0
zrk x -y "$(win "$work/a.zrk")" -o "$(win "$work/out")" >"$work/x.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "unpacking over links: exit $status, expected 1: $(cat "$work/x.log")"
[ "$(grep -c "link or junction" "$work/x.log")" = 2 ] || fail "both links not named: $(cat "$work/x.log")"
[ ! -e "$work/elsewhere/planted.txt" ] || fail "wrote through the link to a folder"
[ "$(cat "$work/elsewhere/target.txt")" = original ] || fail "wrote through the link to a file"
[ -L "$work/out/f.txt" ] || fail "the link f.txt was removed"
[ "$(cat "$work/out/fine.txt")" = kept ] || fail "fine.txt was not unpacked"

# Unpacking into the drive's root, and into a new folder named with a
# trailing separator.
mkdir -p "$work/root"
printf top >"$work/root/$unique.txt"
zrk a "$(win "$work/r.zrk")" "$(win "$work/root/$unique.txt")" >"$work/pack2.log" 2>&1 ||
    fail "packing: $(cat "$work/pack2.log")"
for output in 'C:\' "C:\\$unique-dest\\"; do
    zrk x "$(win "$work/r.zrk")" -o "$output" >"$work/root.log" 2>&1 ||
        fail "unpacking into $output: $(cat "$work/root.log")"
    zrk x -y "$(win "$work/r.zrk")" -o "$output" >"$work/root.log" 2>&1 ||
        fail "unpacking into $output again: $(cat "$work/root.log")"
done
[ "$(cat "$drive_c/$unique.txt")" = top ] || fail "nothing unpacked into C:\\"
[ "$(cat "$drive_c/$unique-dest/$unique.txt")" = top ] || fail "nothing unpacked into C:\\$unique-dest\\"
echo "zrk.exe under Wine: links in the output folder refused, drive roots taken"
