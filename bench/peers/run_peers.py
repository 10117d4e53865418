#!/usr/bin/env python3
"""Peer benchmark: packs and unpacks one corpus of real files with zrk (one
worker and all workers) and with the archivers users would pick instead, in
one run on one machine, and prints sizes, throughputs, peak memory and our
ratios to each peer as a Markdown table.

    bench/peers/run_peers.py --zrk build/parallel-release/cli/zrk

The corpus is built by make_corpus.sh when its folder does not exist. Peers
that take one input read a tar of the corpus; zrk packs the folder itself.
Throughput is corpus bytes per second of wall time; peak memory is each
tool's own maximum resident set as /usr/bin/time reports it for the program
it runs (a child forked from this Python process would count the parent's
pages too), also shown per worker. The table of speeds is printed once per
round; --rounds N runs the tools N times in a shuffled order per round and
reports the median, with the ratios taken within each round.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tarfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


TIME = "/usr/bin/time"


def run(argv, stdout_path=None, cwd=None, memory_file=None):
    """Runs argv under /usr/bin/time, returns (seconds, peak resident bytes of argv's program)."""
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        start = time.monotonic()
        proc = subprocess.run([TIME, "-f", "%M", "-o", memory_file] + argv, stdout=out,
                              stderr=subprocess.PIPE, cwd=cwd)
        seconds = time.monotonic() - start
    finally:
        if stdout_path:
            out.close()
    if proc.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, " ".join(argv),
                                          proc.stderr.decode(errors="replace")))
    with open(memory_file) as f:
        kib = int(f.read().split()[-1])
    return seconds, kib * 1024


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


def measure_zrk(zrk, level, workers, corpus, work):
    """(size, pack s, unpack s, peak bytes) of zrk at `workers` (0: all)."""
    jobs = ["-j", str(workers)] if workers else []
    archive = os.path.join(work, "z%d.zrk" % workers)
    out = os.path.join(work, "zout%d" % workers)
    if os.path.exists(archive):
        os.remove(archive)
    memory = os.path.join(work, "memory.txt")
    c_sec, c_mem = run([zrk, "a", level] + jobs + [archive, os.path.basename(corpus)],
                       cwd=os.path.dirname(corpus), memory_file=memory)
    d_sec, d_mem = run([zrk, "x", "-y"] + jobs + ["-o", out, archive], memory_file=memory)
    if not same_tree(corpus, os.path.join(out, os.path.basename(corpus))):
        sys.exit("zrk -j %d: unpacked tree differs from the corpus" % workers)
    shutil.rmtree(out)
    return os.path.getsize(archive), c_sec, d_sec, max(c_mem, d_mem)


def measure_peer(pack, unpack, suffix, tar_path, work):
    archive = os.path.join(work, "corpus.tar" + suffix)
    memory = os.path.join(work, "memory.txt")
    c_sec, c_mem = run(pack(tar_path), stdout_path=archive, memory_file=memory)
    back = os.path.join(work, "back.tar")
    d_sec, d_mem = run(unpack(archive), stdout_path=back, memory_file=memory)
    if subprocess.run(["cmp", "-s", back, tar_path]).returncode != 0:
        sys.exit(suffix + ": unpacked tar differs")
    os.remove(back)
    return os.path.getsize(archive), c_sec, d_sec, max(c_mem, d_mem)


def measure_7z(seven, tar_path, work):
    archive = os.path.join(work, "corpus.7z")
    if os.path.exists(archive):
        os.remove(archive)
    memory = os.path.join(work, "memory.txt")
    c_sec, c_mem = run([seven, "a", "-bd", archive, tar_path], memory_file=memory)
    back = os.path.join(work, "7out")
    d_sec, d_mem = run([seven, "x", "-bd", "-y", "-o" + back, archive], memory_file=memory)
    if subprocess.run(["cmp", "-s", os.path.join(back, "corpus.tar"), tar_path]).returncode != 0:
        sys.exit("7z: unpacked tar differs")
    shutil.rmtree(back)
    return os.path.getsize(archive), c_sec, d_sec, max(c_mem, d_mem)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zrk", required=True, help="the zrk executable (a Release build)")
    parser.add_argument("--corpus", default="build/peers-corpus")
    parser.add_argument("--work", default="build/peers-work")
    parser.add_argument("--level", default="-2", help="zrk level option (-1 per-file, -2 solid)")
    parser.add_argument("--rounds", type=int, default=1,
                        help="rounds of all tools, each in a shuffled order (default 1)")
    parser.add_argument("--workers", default="1,0",
                        help="zrk worker counts to measure, 0 meaning all (default 1,0)")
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

    # (name, worker count for the per-worker memory, function giving a row).
    zrk = os.path.abspath(args.zrk)
    tools = []
    for workers in [int(w) for w in args.workers.split(",")]:
        name = "zrk all workers" if workers == 0 else "zrk %d worker%s" % (workers, "" if workers == 1 else "s")
        tools.append((name, workers or threads,
                      lambda w=workers: measure_zrk(zrk, args.level, w, corpus, work)))
    for name, suffix, pack, unpack in peers(threads):
        tools.append((name, 1 if name == "bzip2 -9" else threads,
                      lambda p=pack, u=unpack, x=suffix: measure_peer(p, u, x, tar_path, work)))
    seven = shutil.which("7zz") or shutil.which("7z")
    if seven:
        tools.append((os.path.basename(seven) + " a (default)", threads,
                      lambda: measure_7z(seven, tar_path, work)))

    # Every round runs every tool once, in an order of its own, so that the
    # load of a shared machine falls on all tools alike.
    rounds = []
    for _ in range(max(1, args.rounds)):
        order = list(range(len(tools)))
        random.shuffle(order)
        measured = {}
        for i in order:
            measured[i] = tools[i][2]()
        rounds.append([measured[i] for i in range(len(tools))])

    def median(values):
        return statistics.median(values)

    mb = 1e6
    zrk_count = sum(1 for t in tools if t[0].startswith("zrk"))
    print("Corpus: %d bytes (%s), %d processors, zrk level %s, %d round(s), medians\n" % (
        size, corpus, threads, args.level, len(rounds)))
    print("| tool | size | ratio | pack MB/s | unpack MB/s | peak MiB | peak MiB per worker |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for i, (name, workers, _) in enumerate(tools):
        packed = rounds[0][i][0]
        c_sec = median([r[i][1] for r in rounds])
        d_sec = median([r[i][2] for r in rounds])
        mem = median([r[i][3] for r in rounds])
        print("| %s | %d | %.3f | %.2f | %.2f | %.0f | %.1f |" % (
            name, packed, packed / size, size / mb / c_sec, size / mb / d_sec, mem / 1048576,
            mem / 1048576 / workers))

    def ratio(ours, peer, field):
        # Time ratios within each round, then their median.
        return median([r[peer][field] / r[ours][field] for r in rounds])

    print("\nOur figures over each peer's (size: lower is better; speeds: higher is better;")
    print("speed ratios are medians of the ratios within each round):\n")
    print("| ours | peer | size | pack speed | unpack speed | memory |")
    print("|---|---|---:|---:|---:|---:|")
    for o in range(zrk_count):
        for p in range(zrk_count, len(tools)):
            print("| %s | %s | %.3f | %.2f | %.2f | %.2f |" % (
                tools[o][0], tools[p][0], rounds[0][o][0] / rounds[0][p][0], ratio(o, p, 1),
                ratio(o, p, 2), median([r[o][3] / r[p][3] for r in rounds])))
    names = [t[0] for t in tools]
    bz = names.index("bzip2 -9")
    lbz = names.index("lbzip2 -9")
    print("\nAims:")
    if "zrk 1 worker" in names:
        one = names.index("zrk 1 worker")
        print("- 1 worker vs bzip2 -9: size %.3f (<1), pack %.2fx (>=1.2), unpack %.2fx (>=1)" % (
            rounds[0][one][0] / rounds[0][bz][0], ratio(one, bz, 1), ratio(one, bz, 2)))
    if "zrk all workers" in names:
        many = names.index("zrk all workers")
        print("- all workers vs lbzip2 -9: pack %.2fx (>=0.8), unpack %.2fx (>=0.7)" % (
            ratio(many, lbz, 1), ratio(many, lbz, 2)))


if __name__ == "__main__":
    main()
