#!/bin/sh
# zrk (natively, or zrk.exe under Wine) on the hostile archives the test
# generator writes: a solid archive whose first block lost its tag and
# whose next 4 MiB are candidate tags, with and without a key, gives back
# every file behind them and names the others; a directory bomb (a 126 KB
# archive whose compressed directory claims 3,000 MiB) is refused at once.
# Usage: zrk_hostile_archives.sh ZRK GENERATOR [WINE-RUN]
set -eu
zrk=$1
generator=$2
run=${3:-}
work=$(mktemp -d /tmp/zrk-hostile.XXXXXX)
trap 'rm -rf "$work"' EXIT

if [ -n "$run" ]; then
    . "$(dirname "$0")/wine_shell_helpers.sh"
    generate() { "$run" "$generator" "$@"; }
else
    fail() {
        echo "FAIL: $*" >&2
        exit 1
    }
    win() { printf '%s' "$1"; }
    zrk() { "$zrk" "$@"; }
    generate() { "$generator" "$@"; }
fi

# Stored blocks of 1 MiB + 8 bytes from offset 16: 4 MiB of tags behind the
# first tag reach into the fourth block, so its files and those of the three
# before it (two files a block) are lost, and 20 of the 28 come back.
for key in "" "hostile key"; do
    if [ -n "$key" ]; then
        generate solid "$(win "$work/flood.zrk")" 4194304 --stored --key "$key" || fail "generating"
        set -- "-p$key"
    else
        generate solid "$(win "$work/flood.zrk")" 4194304 --stored || fail "generating"
        set --
    fi
    status=0
    zrk t "$@" "$(win "$work/flood.zrk")" >"$work/t.log" 2>&1 || status=$?
    [ "$status" = 2 ] || fail "testing the flooded archive${key:+ with a key}: exit $status: $(tail -3 "$work/t.log")"
    grep -q "8 of 28 files damaged" "$work/t.log" ||
        fail "flooded archive${key:+ with a key}: not 8 of 28 damaged: $(tail -3 "$work/t.log")"
    for i in 000 007 008 027; do
        case $i in
            000 | 007) grep -q "file$i.dat' is damaged" "$work/t.log" || fail "file$i.dat not named" ;;
            *) ! grep -q "file$i.dat' is damaged" "$work/t.log" || fail "file$i.dat named, but lies behind the tags" ;;
        esac
    done
done

generate bomb "$(win "$work/bomb.zrk")" || fail "generating the bomb"
[ "$(wc -c <"$work/bomb.zrk")" -lt 130000 ] || fail "the bomb is not the small archive it should be"
status=0
zrk l "$(win "$work/bomb.zrk")" >"$work/l.log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "listing the bomb: exit $status, expected 2: $(tail -3 "$work/l.log")"
grep -q "not a readable archive" "$work/l.log" || fail "no clear message: $(cat "$work/l.log")"
echo "zrk${run:+.exe under Wine}: 8 of 28 files lost under 4 MiB of candidate tags, with and without a key; the directory bomb refused"
