#!/bin/sh
# Installs, by Debian package name, exactly what the build and the tests need
# and is not there yet. Idempotent and quiet when everything is present; fails
# with a clear message (never waits for input) when it cannot install.
set -eu

need_root() {
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then SUDO="sudo -n"; else
            echo "setup: missing packages ($*) and not root; install them by hand" >&2
            exit 1
        fi
    else
        SUDO=""
    fi
}

# Native tool chain and libraries, the cross compilers (posix thread model
# for the tests, win32 thread model for the executables that must run on
# Windows 95), Wine's 32-bit part,
# the display server for window tests (with Wine's own fonts, which draw the
# title-bar buttons of the screenshots), the Japanese locale, test peers,
# and the native 32-bit libraries (g++-multilib) for profiling the code as
# the 32-bit build runs it (-m32) with the native tools.
NATIVE="cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest libbenchmark-dev locales \
g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 \
binutils-mingw-w64-i686 mingw-w64-i686-dev \
xvfb x11-utils imagemagick fonts-noto-cjk fonts-wine xdotool \
bzip2 lbzip2 xz-utils zstd 7zip python3 g++-multilib"
WINE32="wine wine32:i386 wine64"

missing=""
for p in $NATIVE $WINE32; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    need_root $missing
    export DEBIAN_FRONTEND=noninteractive
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    echo "setup: installing$missing" >&2
    if ! timeout 900 $SUDO apt-get update -qq </dev/null >/tmp/zrk-setup-apt.log 2>&1; then
        echo "setup: apt-get update failed; see /tmp/zrk-setup-apt.log" >&2
        exit 1
    fi
    if ! timeout 1800 $SUDO apt-get install -y -qq --no-install-recommends $missing </dev/null >>/tmp/zrk-setup-apt.log 2>&1; then
        echo "setup: could not install:$missing; see /tmp/zrk-setup-apt.log" >&2
        exit 1
    fi
fi

# Wine needs a generated ja_JP.UTF-8 locale to create double-byte names.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf8$'; then
    need_root locales
    $SUDO sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    if ! $SUDO locale-gen >/tmp/zrk-setup-locale.log 2>&1; then
        echo "setup: locale-gen failed; see /tmp/zrk-setup-locale.log" >&2
        exit 1
    fi
fi

# Installing the win32-model compilers makes them the default behind the
# unsuffixed i686-w64-mingw32-gcc/g++ names; keep the posix ones there, as
# before (the build itself always names the variant it wants).
for tool in gcc g++; do
    link=/usr/bin/i686-w64-mingw32-$tool
    want=/usr/bin/i686-w64-mingw32-$tool-posix
    if [ -x "$want" ] && [ "$(readlink -f "$link" 2>/dev/null)" != "$want" ]; then
        need_root update-alternatives
        $SUDO update-alternatives --set "i686-w64-mingw32-$tool" "$want" >/dev/null 2>&1 || true
    fi
done
