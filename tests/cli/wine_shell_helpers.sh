# Shared by the shell tests that run zrk.exe under Wine; sourced after
# `zrk` (the executable) and `run` (cmake/wine-run.sh) are set.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The Windows name of a Unix path, through Wine's drive Z:.
win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
zrk() { "$run" "$zrk" "$@"; }
