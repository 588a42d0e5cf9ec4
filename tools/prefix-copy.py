"""Makes a Wine slot's prefix the template again, sharing no file with it.

    prefix-copy.py TEMPLATE PREFIX

A whole copy of a prefix costs some hundreds of MB written for every test, so
a prefix copied once is kept, with a record of every entry as copied
(PREFIX.copied), and what changed since is copied again: an entry whose inode,
change time, kind, mode or owner differs from the record. The kernel sets a
file's change time on every write, truncation, chmod or rename, and no process
sets it back, so a file written into in place and given back its size and
times is still seen. Entries the template lacks go; entries missing come back.
A template newer than the record is copied whole.
"""

import json
import os
import shutil
import stat
import subprocess
import sys


def entries(root):
    """Every entry under root, by path relative to it, with its lstat."""
    found = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(top, name)
            found[os.path.relpath(path, root)] = os.lstat(path)
    return found


def identity(st):
    """What an entry is as the record keeps it; a folder's times change with
    its entries, which are judged one by one."""
    kept = [stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid, st.st_ino]
    if not stat.S_ISDIR(st.st_mode):
        kept += [st.st_size, st.st_ctime_ns]
    return kept


def copy_entry(template, prefix, path):
    source, target = os.path.join(template, path), os.path.join(prefix, path)
    st = os.lstat(source)
    if stat.S_ISLNK(st.st_mode):
        os.symlink(os.readlink(source), target)
    elif stat.S_ISDIR(st.st_mode):
        os.mkdir(target)
        shutil.copystat(source, target)
    else:
        shutil.copy2(source, target)
    os.lchown(target, st.st_uid, st.st_gid)


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def main(template, prefix):
    record_file = prefix + ".copied"
    record = None
    try:
        if os.path.getmtime(record_file) >= os.path.getmtime(os.path.join(template, ".tervik-ready")):
            with open(record_file, encoding="utf-8") as f:
                record = json.load(f)
    except (OSError, ValueError):
        pass
    # Gone while the copy is made: one cut short is made whole next time.
    remove(record_file)
    if record is None or not os.path.isdir(prefix):
        remove(prefix)
        subprocess.run(["cp", "-a", "--", template, prefix], check=True)
    else:
        wanted = entries(template)
        present = entries(prefix)
        # Deepest first: a folder's entries go before it.
        for path in sorted(present, key=lambda p: -p.count(os.sep)):
            if path not in wanted or record.get(path) != identity(present[path]):
                remove(os.path.join(prefix, path))
        # Parents first.
        for path in sorted(wanted, key=lambda p: p.count(os.sep)):
            if not os.path.lexists(os.path.join(prefix, path)):
                copy_entry(template, prefix, path)
        # A folder's time as the template's, whatever came and went in it.
        for path, st in wanted.items():
            if stat.S_ISDIR(st.st_mode):
                os.utime(os.path.join(prefix, path), ns=(st.st_atime_ns, st.st_mtime_ns))
        shutil.copystat(template, prefix)
    record = {path: identity(st) for path, st in entries(prefix).items()}
    with open(record_file + ".new", "w", encoding="utf-8") as f:
        json.dump(record, f)
    os.replace(record_file + ".new", record_file)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: prefix-copy.py TEMPLATE PREFIX")
    main(sys.argv[1], sys.argv[2])
