#!/bin/sh
# The state of every entry under DIR, one sorted line each: kind, mode, owner,
# size, modification time and path (a link's target), and each regular file's
# SHA-256. Two listings differ when a file's content, mode or time, a link, or
# the tree's shape differ. A folder's size is left out: it is the blocks its
# file system gave it, which a copy packs anew.
#   tools/tree-state.sh DIR
set -eu
cd "$1"
{
    find . -mindepth 1 -type d -printf '%y %m %U:%G %T@ %p\n'
    find . ! -type d -printf '%y %m %U:%G %s %T@ %p -> %l\n'
    # Hashed on every core: a Wine prefix is some hundreds of MB.
    find . -type f -print0 | xargs -0 -r -P "$(nproc)" -n 8 sha256sum --
} | LC_ALL=C sort
