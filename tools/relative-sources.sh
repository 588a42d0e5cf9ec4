#!/bin/sh
# Runs a compiler with each path below SOURCE_DIR spelled through the build
# folder, /proc/self/cwd/RELATIVE/..., so that -ffile-prefix-map can strip it
# whatever the folder holds: the compilers split the map at its first "=", and
# a folder may hold one.
#   usage (as a compiler launcher): relative-sources.sh SOURCE_DIR RELATIVE COMPILER ARGS...
source=$1 relative=/proc/self/cwd/$2
shift 2
for arg; do
    shift
    case $arg in
    "$source"/*) arg="$relative/${arg#"$source"/}" ;;
    -I"$source"/*) arg="-I$relative/${arg#-I"$source"/}" ;;
    -I"$source") arg="-I$relative" ;;
    esac
    set -- "$@" "$arg"
done
exec "$@"
