#!/bin/sh
# Every zrk example that zrk -h, the manual page, the README and the user
# guide give: the four lists must be the same, and each example must run,
# in order, in a folder holding a folder docs, and do what it says.
# Usage: zrk_doc_examples.sh ZRK SOURCE-TREE
set -eu
zrk=$1
tree=$2
work=$(mktemp -d /tmp/zrk-doc-examples.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "zrk_doc_examples: $*" >&2
    exit 1
}

mkdir -p "$work/bin" "$work/run/docs/sub" "$work/run/docs/old"
ln -s "$zrk" "$work/bin/zrk"
printf 'read me first\n' >"$work/run/docs/readme.txt"
printf 'the guide\n' >"$work/run/docs/guide.txt"
printf 'deep down\n' >"$work/run/docs/sub/deep.txt"
printf 'old notes\n' >"$work/run/docs/old/a.txt"
printf 'scratch\n' >"$work/run/docs/scratch.tmp"

# The examples of each text, one command a line.
"$zrk" -h | sed -n '/^Examples:$/,/^$/p' | sed -n 's/^  \(zrk .*\)$/\1/p' >"$work/help.txt"
sed -n '/^\.SH EXAMPLES/,/^\.SH SEE ALSO/p' "$tree/docs/zrk.1" | sed -n 's/^\.B \(zrk .*\)$/\1/p' |
    sed 's/\\-/-/g; s/\\e/\\/g' >"$work/man.txt"
sed -n 's/^\$ \(zrk .*\)$/\1/p' "$tree/README.md" >"$work/readme.txt"
sed -n 's/^\$ \(zrk .*\)$/\1/p' "$tree/docs/USER_GUIDE.md" >"$work/guide.txt"
[ -s "$work/help.txt" ] || fail "zrk -h gives no examples"
for text in man readme guide; do
    cmp -s "$work/help.txt" "$work/$text.txt" ||
        fail "the examples of $text differ from those of zrk -h: $(diff "$work/help.txt" "$work/$text.txt")"
done

# Each example runs and succeeds.
while IFS= read -r example; do
    (cd "$work/run" && PATH="$work/bin:$PATH" sh -c "$example") >"$work/out.log" 2>&1 ||
        fail "'$example' failed: $(cat "$work/out.log")"
done <"$work/help.txt"

# What they did.
cd "$work/run"
cmp -s restored/docs/readme.txt docs/readme.txt || fail "restored/docs/readme.txt differs"
cmp -s restored/docs/sub/deep.txt docs/sub/deep.txt || fail "restored/docs/sub/deep.txt differs"
[ ! -e restored/docs/scratch.tmp ] || fail "the .tmp file was packed"
cmp -s flat/readme.txt docs/readme.txt || fail "e did not write flat/readme.txt"
cmp -s readme.copy docs/readme.txt || fail "-so wrote something else"
listing=$("$zrk" l docs.zrk)
case $listing in *docs/old/*) fail "d left docs/old: $listing" ;; esac
case $listing in *docs/guide.txt*) ;; *) fail "docs/guide.txt is gone: $listing" ;; esac
"$zrk" l -pSECRET solid.zrk | grep -q 'solid, ratio .*, encrypted' || fail "solid.zrk is not solid and protected"
echo "zrk_doc_examples: $(wc -l <"$work/help.txt") examples agree and run"
