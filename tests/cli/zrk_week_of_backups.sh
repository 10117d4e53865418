#!/bin/sh
# A week of daily backups with zrk, as a script writer would run them:
# updates of the whole tree and of one folder, a restore of one file and of
# a pattern, a deletion, exclusions; at the end the archive gives back every
# file of the tree, byte for byte, and nothing that was left out.
# Usage: zrk_week_of_backups.sh ZRK
set -eu
zrk=$1
work=$(mktemp -d /tmp/zrk-week.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "zrk_week_of_backups: $*" >&2
    exit 1
}
# Runs zrk in the home folder; any message, or a status but 0, fails.
backup() {
    (cd "$work/home" && "$zrk" -q "$@") >"$work/zrk.log" 2>&1 || fail "zrk $*: $(cat "$work/zrk.log")"
    [ ! -s "$work/zrk.log" ] || fail "zrk $* said: $(cat "$work/zrk.log")"
}
same() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; }

home=$work/home
mkdir -p "$home/work/src" "$home/work/old" "$home/work/cache" "$home/work/empty"
printf 'monday notes\n' >"$home/work/notes.txt"
printf 'int main(void) { return 0; }\n' >"$home/work/src/main.c"
printf 'int util(void);\n' >"$home/work/src/util.h"
printf 'int util(void) { return 1; }\n' >"$home/work/src/util.c"
printf 'legacy\n' >"$home/work/old/legacy.txt"
printf 'cached\n' >"$home/work/cache/page.tmp"
printf 'scratch\n' >"$home/work/draft.tmp"
head -c 300000 /dev/urandom >"$home/work/big.bin"

# Monday: the first backup.
backup a backup.zrk work -x '**/*.tmp' -x work/cache

# Tuesday: notes change, a file is added.
printf 'tuesday notes\n' >>"$home/work/notes.txt"
printf 'int extra;\n' >"$home/work/src/extra.c"
backup a backup.zrk work -x '**/*.tmp' -x work/cache

# Wednesday: the notes are spoilt and come back from the backup.
cp "$home/work/notes.txt" "$work/tuesday-notes.txt"
printf 'oops\n' >"$home/work/notes.txt"
backup x backup.zrk work/notes.txt -o ../restore-one
same "$work/restore-one/work/notes.txt" "$work/tuesday-notes.txt"
[ "$(find "$work/restore-one" -type f | wc -l)" = 1 ] || fail "restoring one file gave more: $(find "$work/restore-one")"
cp "$work/restore-one/work/notes.txt" "$home/work/notes.txt"

# Thursday: only src is backed up again; its .c files are restored by a pattern.
printf 'int main(void) { return util(); }\n' >"$home/work/src/main.c"
backup a backup.zrk work/src
backup x backup.zrk 'work/src/*.c' -o ../restore-pattern
for f in main.c util.c extra.c; do same "$work/restore-pattern/work/src/$f" "$home/work/src/$f"; done
[ ! -e "$work/restore-pattern/work/src/util.h" ] || fail "the pattern restored util.h"
[ ! -e "$work/restore-pattern/work/notes.txt" ] || fail "the pattern restored notes.txt"

# Friday: the old folder goes, from the tree and from the backup.
rm -r "$home/work/old"
backup d backup.zrk work/old
(cd "$home" && "$zrk" l backup.zrk) >"$work/list.txt"
! grep -q 'work/old' "$work/list.txt" || fail "work/old is still in the backup: $(cat "$work/list.txt")"

# Saturday: a key file appears that must never be backed up.
printf 'secret\n' >"$home/work/secret.key"
printf 'saturday\n' >>"$home/work/notes.txt"
backup a backup.zrk work -x '**/*.tmp' -x work/cache -x work/secret.key

# Sunday: the last backup, then everything comes back.
head -c 1000 /dev/urandom >>"$home/work/big.bin"
backup a backup.zrk work -x '**/*.tmp' -x work/cache -x work/secret.key
backup t backup.zrk
backup x backup.zrk -o ../restore-all
mkdir "$work/expected"
cp -a "$home/work" "$work/expected/work"
rm -r "$work/expected/work/cache" "$work/expected/work/secret.key" "$work/expected/work/draft.tmp"
diff -r "$work/expected" "$work/restore-all" >"$work/diff.txt" || fail "the restored tree differs: $(cat "$work/diff.txt")"
echo "zrk_week_of_backups: seven days, every file back byte for byte"
