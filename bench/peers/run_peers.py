#!/usr/bin/env python3
"""Peer benchmark: packs and unpacks one corpus of real files with zrk (one
worker and all workers) and with the archivers users would pick instead, in
one run on one machine, and prints sizes, throughputs, peak memory and our
ratios to each peer as a Markdown table.

    bench/peers/run_peers.py --zrk build/parallel-release/cli/zrk

The corpus is built by make_corpus.sh when its folder does not exist. Peers
that take one input read a tar of the corpus; zrk packs the folder itself.
Throughput is corpus bytes per second of wall time; peak memory is the
child's maximum resident set (getrusage of the waited-for process).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tarfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(argv, stdout_path=None, cwd=None):
    """Runs argv, returns (seconds, peak resident bytes)."""
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        start = time.monotonic()
        proc = subprocess.Popen(argv, stdout=out, stderr=subprocess.PIPE, cwd=cwd)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        err = proc.stderr.read().decode(errors="replace")
        proc.stderr.close()
    finally:
        if stdout_path:
            out.close()
    if proc.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, " ".join(argv), err))
    return seconds, usage.ru_maxrss * 1024


def tree_bytes(folder):
    total = 0
    for root, _, files in os.walk(folder):
        for name in files:
            total += os.path.getsize(os.path.join(root, name))
    return total


def same_tree(a, b):
    return subprocess.run(["diff", "-r", "-q", a, b], stdout=subprocess.DEVNULL).returncode == 0


def peers(threads):
    """(name, suffix, compress argv(src), decompress argv(archive)) with stdout use."""
    t = str(threads)
    return [
        ("bzip2 -9", ".bz2", lambda s: ["bzip2", "-9", "-c", s], lambda a: ["bzip2", "-d", "-c", a]),
        ("lbzip2 -9", ".lbz2", lambda s: ["lbzip2", "-9", "-n", t, "-c", s],
         lambda a: ["lbzip2", "-d", "-n", t, "-c", a]),
        ("xz -6 -T0", ".xz", lambda s: ["xz", "-6", "-T0", "-c", s], lambda a: ["xz", "-d", "-T0", "-c", a]),
        ("zstd -19 -T0", ".zst", lambda s: ["zstd", "-q", "-19", "-T0", "-c", s],
         lambda a: ["zstd", "-q", "-d", "-c", a]),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zrk", required=True, help="the zrk executable (a Release build)")
    parser.add_argument("--corpus", default="build/peers-corpus")
    parser.add_argument("--work", default="build/peers-work")
    parser.add_argument("--level", default="-2", help="zrk level option (-1 per-file, -2 solid)")
    args = parser.parse_args()

    if not os.path.isdir(args.corpus):
        subprocess.run([os.path.join(HERE, "make_corpus.sh"), args.corpus], check=True)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    corpus = os.path.abspath(args.corpus)
    work = os.path.abspath(args.work)
    size = tree_bytes(corpus)
    threads = os.cpu_count() or 1
    tar_path = os.path.join(work, "corpus.tar")
    with tarfile.open(tar_path, "w") as tar:
        tar.add(corpus, arcname="corpus")
    # Warm the page cache so no tool pays for the first read.
    for path in (tar_path,):
        with open(path, "rb") as f:
            while f.read(1 << 24):
                pass
    tree_bytes(corpus)

    rows = []
    zrk = os.path.abspath(args.zrk)
    for name, jobs in (("zrk 1 worker", ["-j", "1"]), ("zrk all workers", [])):
        archive = os.path.join(work, "z%d.zrk" % len(rows))
        out = os.path.join(work, "zout%d" % len(rows))
        if os.path.exists(archive):
            os.remove(archive)
        c_sec, c_mem = run([zrk, "a", args.level] + jobs + [archive, os.path.basename(corpus)],
                           cwd=os.path.dirname(corpus))
        d_sec, d_mem = run([zrk, "x", "-y"] + jobs + ["-o", out, archive])
        if not same_tree(corpus, os.path.join(out, os.path.basename(corpus))):
            sys.exit(name + ": unpacked tree differs from the corpus")
        rows.append((name, os.path.getsize(archive), c_sec, d_sec, max(c_mem, d_mem)))
        shutil.rmtree(out)

    for name, suffix, pack, unpack in peers(threads):
        archive = os.path.join(work, "corpus.tar" + suffix)
        c_sec, c_mem = run(pack(tar_path), stdout_path=archive)
        back = os.path.join(work, "back.tar")
        d_sec, d_mem = run(unpack(archive), stdout_path=back)
        if not subprocess.run(["cmp", "-s", back, tar_path]).returncode == 0:
            sys.exit(name + ": unpacked tar differs")
        os.remove(back)
        rows.append((name, os.path.getsize(archive), c_sec, d_sec, max(c_mem, d_mem)))

    seven = shutil.which("7zz") or shutil.which("7z")
    if seven:
        archive = os.path.join(work, "corpus.7z")
        c_sec, c_mem = run([seven, "a", "-bd", archive, tar_path])
        back = os.path.join(work, "7out")
        d_sec, d_mem = run([seven, "x", "-bd", "-y", "-o" + back, archive])
        if subprocess.run(["cmp", "-s", os.path.join(back, "corpus.tar"), tar_path]).returncode != 0:
            sys.exit("7z: unpacked tar differs")
        shutil.rmtree(back)
        rows.append((os.path.basename(seven) + " a (default)", os.path.getsize(archive), c_sec, d_sec,
                     max(c_mem, d_mem)))

    mb = 1e6
    print("Corpus: %d bytes (%s), %d processors, zrk level %s\n" % (size, corpus, threads, args.level))
    print("| tool | size | ratio | pack MB/s | unpack MB/s | peak MiB |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, packed, c_sec, d_sec, mem in rows:
        print("| %s | %d | %.3f | %.2f | %.2f | %.0f |" % (
            name, packed, packed / size, size / mb / c_sec, size / mb / d_sec, mem / 1048576))
    print("\nOur figures over each peer's (size: lower is better; speeds: higher is better):\n")
    print("| ours | peer | size | pack speed | unpack speed | memory |")
    print("|---|---|---:|---:|---:|---:|")
    for ours in rows[:2]:
        for peer in rows[2:]:
            print("| %s | %s | %.3f | %.2f | %.2f | %.2f |" % (
                ours[0], peer[0], ours[1] / peer[1], peer[2] / ours[2], peer[3] / ours[3], ours[4] / peer[4]))
    one, many = rows[0], rows[1]
    bz = next(r for r in rows if r[0] == "bzip2 -9")
    lbz = next(r for r in rows if r[0] == "lbzip2 -9")
    print("\nAims:")
    print("- 1 worker vs bzip2 -9: size %.3f (<1), pack %.2fx, unpack %.2fx (>1)" % (
        one[1] / bz[1], bz[2] / one[2], bz[3] / one[3]))
    print("- all workers vs lbzip2 -9: pack %.2fx, unpack %.2fx (>=1)" % (lbz[2] / many[2], lbz[3] / many[3]))


if __name__ == "__main__":
    main()
