"""Makes a Wine slot's prefix a template again, sharing no file with it.

    prefix-copy.py TEMPLATE PREFIX

A whole copy of a prefix is some hundreds of MB written for every test, and
one more for each template (a code page's) a slot runs in. So a slot keeps one
prefix, with a record of every entry as copied (PREFIX.copied): its inode,
change time, kind, mode and owner, and a file's content as the listing of its
template (TEMPLATE.state, tools/tree-state.sh) gave it. A file is kept when it
is as the record says and its content is the template's; every other entry
goes and what is missing comes from the template. The kernel sets a file's
change time on every write, truncation, chmod or rename, and no process sets
it back, so a file written into in place and given back its size and times is
still seen.
"""

import json
import os
import re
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


def contents(template):
    """Each file's SHA-256 in the template's listing, by path."""
    hashes = {}
    with open(template + ".state", encoding="utf-8") as listing:
        for line in listing:
            match = re.fullmatch(r"([0-9a-f]{64})  \./(.*)\n", line)
            if match:
                hashes[match[2]] = match[1]
    if not hashes:
        sys.exit(f"prefix-copy: no file hashed in {template}.state")
    return hashes


def identity(st):
    """What the record keeps of an entry; a folder's times change with its
    entries, which are judged one by one."""
    kept = [stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid, st.st_ino]
    if not stat.S_ISDIR(st.st_mode):
        kept += [st.st_size, st.st_ctime_ns]
    return kept


def same_kind(have, want, prefix, template, path):
    """Whether an entry can stay: a folder or a link as the template's."""
    if stat.S_IFMT(have.st_mode) != stat.S_IFMT(want.st_mode):
        return False
    if stat.S_ISLNK(want.st_mode):
        return os.readlink(os.path.join(prefix, path)) == os.readlink(os.path.join(template, path))
    return True


def copy_entry(template, prefix, path):
    source, target = os.path.join(template, path), os.path.join(prefix, path)
    st = os.lstat(source)
    if stat.S_ISLNK(st.st_mode):
        os.symlink(os.readlink(source), target)
    elif stat.S_ISDIR(st.st_mode):
        os.mkdir(target)
    else:
        shutil.copyfile(source, target)


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def main(template, prefix):
    record_file = prefix + ".copied"
    hashes = contents(template)
    try:
        with open(record_file, encoding="utf-8") as f:
            record = json.load(f)
    except (OSError, ValueError):
        record = None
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
            have, want, was = present[path], wanted.get(path), record.get(path)
            keep = (
                want is not None
                and was is not None
                and was[:-1] == identity(have)
                and was[-1] == hashes.get(path)
                and same_kind(have, want, prefix, template, path)
            )
            if not keep:
                remove(os.path.join(prefix, path))
        # Parents first.
        for path in sorted(wanted, key=lambda p: p.count(os.sep)):
            if not os.path.lexists(os.path.join(prefix, path)):
                copy_entry(template, prefix, path)
        # Modes, owners and times as the template's; folders' last, as their
        # entries come and go.
        for path, want in sorted(wanted.items(), key=lambda e: stat.S_ISDIR(e[1].st_mode)):
            target = os.path.join(prefix, path)
            if not stat.S_ISLNK(want.st_mode):
                os.chmod(target, stat.S_IMODE(want.st_mode))
            os.lchown(target, want.st_uid, want.st_gid)
            os.utime(target, ns=(want.st_atime_ns, want.st_mtime_ns), follow_symlinks=False)
        shutil.copystat(template, prefix)
    record = {path: identity(st) + [hashes.get(path)] for path, st in entries(prefix).items()}
    with open(record_file + ".new", "w", encoding="utf-8") as f:
        json.dump(record, f)
    os.replace(record_file + ".new", record_file)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: prefix-copy.py TEMPLATE PREFIX")
    main(sys.argv[1], sys.argv[2])
