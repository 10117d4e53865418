#!/usr/bin/env python3
"""Writes and checks the release zip so that the same files always give the
same bytes.

    release_zip.py write FOLDER ZIP SECONDS   zips FOLDER (named as itself
                                              inside) into ZIP
    release_zip.py check FOLDER ZIP SECONDS   fails unless ZIP holds exactly
                                              FOLDER's files, written as
                                              `write` writes them

Every entry gets the same time (SECONDS since 1970, in UTC, rounded down to
the two seconds the zip format can hold), no extra fields (no owner, no
second time stamp), the mode 755 for folders and programs and 644 for the
rest, and the entries come in sorted order, folders before what they hold.
Nothing of the machine, the clock, the umask or the order in which the file
system lists a folder reaches the zip.
"""

import os
import stat
import sys
import time
import zipfile

# Deflate at this level; zlib gives the same bytes for the same input.
COMPRESS_LEVEL = 9


def zip_time(seconds):
    """The zip format's time of SECONDS: a local-time tuple without time
    zone, taken as UTC here; the format holds no year before 1980 and only
    even seconds."""
    t = time.gmtime(max(int(seconds), 315532800))
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec - t.tm_sec % 2)


def entries(folder):
    """(name inside the zip, path, is_folder) of FOLDER and everything below
    it, in sorted order."""
    base = os.path.basename(os.path.normpath(folder))
    found = [(base + "/", folder, True)]
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        rel = os.path.relpath(top, folder)
        prefix = base + "/" if rel == "." else base + "/" + rel.replace(os.sep, "/") + "/"
        for d in dirs:
            found.append((prefix + d + "/", os.path.join(top, d), True))
        for f in sorted(files):
            found.append((prefix + f, os.path.join(top, f), False))
    return sorted(found, key=lambda e: e[0])


def mode_of(path, is_folder):
    if is_folder:
        return stat.S_IFDIR | 0o755
    executable = os.stat(path).st_mode & stat.S_IXUSR
    return stat.S_IFREG | (0o755 if executable else 0o644)


def info_for(name, path, is_folder, seconds):
    info = zipfile.ZipInfo(name, date_time=zip_time(seconds))
    info.create_system = 3  # Unix, so that the mode below is read back
    info.external_attr = mode_of(path, is_folder) << 16
    if is_folder:
        info.external_attr |= 0x10  # the folder bit of the Windows attributes
        info.compress_type = zipfile.ZIP_STORED
    else:
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def write(folder, zip_path, seconds):
    with zipfile.ZipFile(zip_path, "w", compresslevel=COMPRESS_LEVEL) as z:
        for name, path, is_folder in entries(folder):
            info = info_for(name, path, is_folder, seconds)
            data = b""
            if not is_folder:
                with open(path, "rb") as f:
                    data = f.read()
            z.writestr(info, data, compresslevel=COMPRESS_LEVEL)


def check(folder, zip_path, seconds):
    """The faults found, one line each; none when ZIP is what `write` makes
    of FOLDER."""
    faults = []
    expected = entries(folder)
    with zipfile.ZipFile(zip_path) as z:
        infos = z.infolist()
        names = [i.filename for i in infos]
        if names != [e[0] for e in expected]:
            faults.append("the entries are not FOLDER's files in sorted order")
        want_time = zip_time(seconds)
        for info, (name, path, is_folder) in zip(infos, expected):
            if info.date_time != want_time:
                faults.append("%s: time %s, not %s" % (info.filename, info.date_time, want_time))
            if info.extra:
                faults.append("%s: %d bytes of extra fields" % (info.filename, len(info.extra)))
            if info.external_attr >> 16 != mode_of(path, is_folder):
                faults.append("%s: mode %o" % (info.filename, info.external_attr >> 16))
            if not is_folder and info.filename == name:
                with open(path, "rb") as f:
                    if z.read(info) != f.read():
                        faults.append("%s: contents differ from the folder's" % info.filename)
    return faults


def main(argv):
    if len(argv) != 5 or argv[1] not in ("write", "check"):
        sys.stderr.write(__doc__)
        return 2
    folder, zip_path, seconds = argv[2], argv[3], int(argv[4])
    if argv[1] == "write":
        write(folder, zip_path, seconds)
        return 0
    faults = check(folder, zip_path, seconds)
    for fault in faults:
        sys.stderr.write("release zip: %s\n" % fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
