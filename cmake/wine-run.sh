#!/bin/sh
# Runs a Windows executable of the cross build under Wine:
#   wine-run.sh PROGRAM.exe [ARGS...]
# The Wine prefix belongs to the build: <build>/wineprefix, where <build> is
# the nearest folder above PROGRAM that holds CMakeCache.txt (ZRK_WINEPREFIX
# overrides it). The prefix is booted once under a lock, so tests started in
# parallel wait for the first one instead of booting their own. One
# wineserver is kept alive for the whole run (it stays 300 s after its last
# program), which saves every test Wine's start-up;
# `wine-run.sh --stop PROGRAM-or-build-dir` ends it at once.
# Code page 932 (ja_JP.UTF-8) so that double-byte file names work.
#
# With ZRK_WINE_GUI=1 (window tests) the program runs in a second prefix,
# <build>/wineprefix-gui, on an Xvfb display of its own that the first such
# test starts and the others of the run share; --stop ends it too.
set -eu

find_build_dir() {
    d=$(cd "$(dirname "$1")" && pwd)
    while [ "$d" != "/" ]; do
        if [ -f "$d/CMakeCache.txt" ]; then echo "$d"; return 0; fi
        d=$(dirname "$d")
    done
    return 1
}

stop=0
if [ "${1:-}" = "--stop" ]; then stop=1; shift; fi
if [ $# -lt 1 ]; then
    echo "usage: wine-run.sh [--stop] PROGRAM.exe [ARGS...]" >&2
    exit 2
fi

if [ -n "${ZRK_WINEPREFIX:-}" ]; then
    prefix=$ZRK_WINEPREFIX
else
    target=$1
    [ -d "$target" ] && target=$target/.
    if ! build=$(find_build_dir "$target"); then
        echo "wine-run.sh: no build directory above $1 (set ZRK_WINEPREFIX)" >&2
        exit 2
    fi
    prefix=$build/wineprefix
fi

export WINEPREFIX="$prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export LC_ALL=ja_JP.UTF-8
# No Mono or Gecko installer prompts, no crash dialogs waiting for a click.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# is_our_display PID: the recorded process still is an Xvfb (and not a
# stranger that got the same number after a reboot).
is_our_display() {
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = Xvfb ]
}

if [ "$stop" = 1 ]; then
    for p in "$prefix" "$prefix-gui"; do
        [ -d "$p" ] && WINEPREFIX=$p wineserver -k >/dev/null 2>&1 || true
        if [ -f "$p.display" ]; then
            read -r _ xvfb_pid <"$p.display" || true
            if [ -n "${xvfb_pid:-}" ] && is_our_display "$xvfb_pid"; then
                kill "$xvfb_pid" 2>/dev/null || true
            fi
            rm -f "$p.display"
        fi
    done
    exit 0
fi

base_prefix=$prefix
if [ "${ZRK_WINE_GUI:-0}" = 1 ]; then
    prefix=$prefix-gui
    export WINEPREFIX="$prefix"
fi

# start_display: an Xvfb for this prefix, recorded as "NUMBER PID" in
# <prefix>.display; reused while that process lives. Called under the lock.
start_display() {
    state=$prefix.display
    if [ -f "$state" ]; then
        read -r number pid <"$state" || true
        if [ -n "${pid:-}" ] && is_our_display "$pid"; then
            export DISPLAY=:$number
            return 0
        fi
    fi
    numfile=$prefix.display-number
    : >"$numfile"
    Xvfb -nolisten tcp -screen 0 1024x768x24 -displayfd 7 7>"$numfile" \
        </dev/null >/dev/null 2>&1 9>&- &
    pid=$!
    tries=0
    while [ ! -s "$numfile" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    number=$(tr -dc 0-9 <"$numfile")
    if [ -z "$number" ]; then
        kill "$pid" 2>/dev/null || true
        echo "wine-run.sh: Xvfb did not start" >&2
        return 1
    fi
    write_whole "$state" "$number $pid"
    export DISPLAY=:$number
}

# write_whole FILE TEXT: FILE holds TEXT or what it held before, never less:
# the new text is renamed into place, so a reader outside the lock cannot
# find it emptied by the truncation of a plain ">".
write_whole() {
    echo "$2" >"$1.$$"
    mv -f "$1.$$" "$1"
}

mkdir -p "$(dirname "$prefix")"
# Boot the prefix once; the lock file lives beside it.
(
    flock 9
    if [ "$prefix" != "$base_prefix" ] && [ ! -f "$prefix/.zrk-booted" ] &&
        [ -f "$base_prefix/.zrk-booted" ]; then
        # Copying a booted prefix is much faster than booting another.
        rm -rf "$prefix"
        cp -a "$base_prefix" "$prefix" 2>/dev/null || rm -rf "$prefix"
    fi
    if [ ! -f "$prefix/.zrk-booted" ]; then
        rm -rf "$prefix"
        log=$prefix-boot.log
        if ! timeout 300 wineboot -i </dev/null >"$log" 2>&1 9>&-; then
            echo "wine-run.sh: wineboot failed, see $log" >&2
            exit 1
        fi
        timeout 120 wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
        timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            </dev/null >>"$log" 2>&1 9>&- || true
        timeout 120 wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
        touch "$prefix/.zrk-booted"
    fi
    # A fresh prefix maps COM1 to the machine's serial console: every serial
    # and parallel port name is mapped to a plain file under the prefix, so
    # that a program opening one (a device name taken for a file name)
    # writes nothing to real hardware, and a test can see that it did.
    if [ ! -f "$prefix/.zrk-ports" ]; then
        mkdir -p "$prefix/ports"
        ports_reg=$prefix/ports/ports.reg
        printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n' >"$ports_reg"
        for port in COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 COM9 LPT1 LPT2 LPT3 LPT4 LPT5 LPT6 LPT7 LPT8 LPT9; do
            file=$prefix/ports/$port
            : >"$file"
            printf '"%s"="%s"\n' "$port" "$file" >>"$ports_reg"
            ln -sfn "$file" "$prefix/dosdevices/$(echo "$port" | tr 'A-Z' 'a-z')"
        done
        timeout 60 wine regedit /S "$ports_reg" </dev/null >/dev/null 2>&1 9>&- || exit 1
        touch "$prefix/.zrk-ports"
    fi
    if [ "$prefix" != "$base_prefix" ]; then
        start_display || exit 1
        write_whole "$prefix.current-display" "$DISPLAY"
    fi
    # One server for the whole run, detached from the caller's pipes so that
    # CTest does not wait for it, and from the lock (fd 9) so that it does
    # not hold the lock for its whole life. Starting it when one runs is a
    # no-op.
    if wineserver -p300 </dev/null >/dev/null 2>&1 9>&-; then
        # A new server: bring Wine's own services up now, detached too;
        # otherwise the first test would start them holding its output
        # pipe, and they live as long as the server does.
        timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
) 9>"$prefix.lock"

if [ "$prefix" != "$base_prefix" ]; then
    DISPLAY=$(cat "$prefix.current-display")
    export DISPLAY
fi
exec wine "$@"
