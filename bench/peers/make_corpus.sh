#!/bin/sh
# Builds the peer benchmark's corpus from real files of this machine, in
# the folder given (default: build/peers-corpus):
#   text/cxx        the C++ standard library headers (/usr/include/c++)
#   text/copyright  every package's copyright file (/usr/share/doc/*/copyright)
#   pe/             Wine's 32-bit PE DLLs, in name order, until about 60 MB
# Nothing of it is committed; run again to rebuild it.
set -eu
out=${1:-build/peers-corpus}
pe_budget=${PE_BUDGET_BYTES:-62914560}
rm -rf "$out"
mkdir -p "$out/text/copyright" "$out/pe"
cp -r /usr/include/c++ "$out/text/cxx"
for f in /usr/share/doc/*/copyright; do
    [ -f "$f" ] || continue
    pkg=$(basename "$(dirname "$f")")
    cp "$f" "$out/text/copyright/$pkg.copyright"
done
total=0
for f in $(ls /usr/lib/i386-linux-gnu/wine/i386-windows/*.dll | LC_ALL=C sort); do
    size=$(stat -c %s "$f")
    [ $((total + size)) -gt "$pe_budget" ] && continue
    cp "$f" "$out/pe/"
    total=$((total + size))
done
# Follow no links and keep no odd names: plain files only.
find "$out" -type l -delete
echo "corpus: $(du -sb "$out" | cut -f1) bytes in $(find "$out" -type f | wc -l) files at $out"
