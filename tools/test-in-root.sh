#!/usr/bin/env bash
# The two commands as a new user meets them: a fresh Debian RELEASE in DIR with
# only git, sudo and ca-certificates; this checkout's HEAD cloned into it; then
# `./run test`, `./run demo` and `./run fuzz 60` as root, and again through sudo as a non-root
# user in a second clone, in a folder like a newcomer's (tools/newcomer-folder:
# a space, accents, Cyrillic, CJK and & ' # % ( ) [ ] $ ` ! ~ { } @ = , +, over
# 120 characters). The first pass
# installs everything; --user-first makes the installing pass the sudo one. Both
# passes build the same commit in other folders, so their DLLs, PDB and zip are
# compared.
#
# Usage (as root, DIR new): tools/test-in-root.sh [--user-first] RELEASE DIR
#   e.g. tools/test-in-root.sh trixie /work/roots/trixie
# The mirror and the apt sources are this machine's, the release name rewritten.
# Logs go to DIR.logs/; the summary is printed at the end and kept there.
# DEBOOTSTRAP_CACHE, if set, is handed to debootstrap as --cache-dir.
set -euo pipefail

# All in one function, read whole before it runs: editing the file meanwhile
# cannot change a run.
main() {
    user_first=false
    if [ "${1:-}" = --user-first ]; then
        user_first=true
        shift
    fi
    if [ $# -ne 2 ]; then
        sed -n '9,10p' "$0" >&2
        exit 2
    fi
    release=$1
    root=$(realpath -m "$2")
    logs="$root.logs"
    source=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
    user=builder

    [ "$(id -u)" -eq 0 ] || { echo "test-in-root: debootstrap and chroot need root" >&2; exit 2; }
    if [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
        echo "test-in-root: $root is not empty; the root must be a fresh one" >&2
        exit 2
    fi

    # This machine's mirror and its own release's name, to be rewritten in its sources.
    . /etc/os-release
    here=$VERSION_CODENAME
    sources=/etc/apt/sources.list.d/debian.sources
    if [ -f "$sources" ]; then
        mirror=$(awk '$1 == "URIs:" && $2 !~ /-security/ { print $2; exit }' "$sources")
    else
        sources=/etc/apt/sources.list
        mirror=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/) { print $i; exit } }' "$sources")
    fi
    [ -n "$mirror" ] || { echo "test-in-root: no mirror found in $sources" >&2; exit 2; }

    mkdir -p "$root" "$logs"
    summary="$logs/summary.txt"
    : >"$summary"
    say() { echo "$*" | tee -a "$summary"; }

    # Whatever ran inside the root is ended by its process id before the mounts go.
    cleanup() {
        local pid pids=()
        [ -z "$bootstrap" ] || kill -- "-$bootstrap" 2>/dev/null || true
        for pid in /proc/[0-9]*; do
            [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && pids+=("${pid#/proc/}")
        done
        [ ${#pids[@]} -eq 0 ] || kill -9 "${pids[@]}" 2>/dev/null || true
        local tries=0
        for pid in "${pids[@]}"; do
            while [ -e "/proc/$pid" ] && [ $tries -lt 100 ]; do
                sleep 0.1
                tries=$((tries + 1))
            done
        done
        local mnt
        for mnt in dev sys proc; do
            if mountpoint -q "$root/$mnt"; then umount -R "$root/$mnt" || umount -R -l "$root/$mnt"; fi
        done
    }
    bootstrap=
    trap cleanup EXIT
    trap 'exit 130' INT TERM

    start=$(date +%s)
    say "== $release in $root (mirror $mirror, sources from $here), commit $(git -C "$source" rev-parse --short HEAD)"
    setsid debootstrap --variant=minbase --include=git,ca-certificates,sudo,procps \
        ${DEBOOTSTRAP_CACHE:+--cache-dir="$DEBOOTSTRAP_CACHE"} \
        "$release" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 &
    bootstrap=$!
    wait "$bootstrap" || { say "debootstrap failed: $(tail -n 3 "$logs/debootstrap.log")"; exit 1; }
    bootstrap=
    say "debootstrap: $(($(date +%s) - start)) s"

    rm -f "$root/etc/apt/sources.list"
    mkdir -p "$root/etc/apt/sources.list.d"
    sed -E "s/\\b$here\\b/$release/g" "$sources" >"$root/etc/apt/sources.list.d/$(basename "$sources")"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts" # sudo looks its host up

    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    # /dev with its pts and shm; slave, so that nothing done in the root reaches this machine.
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"

    git -C "$source" bundle create "$root/tmp/tervik.bundle" HEAD 2>/dev/null
    chmod 644 "$root/tmp/tervik.bundle"
    chroot "$root" useradd -m -s /bin/bash "$user"
    echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"

    # A login's environment, nothing of this machine's.
    in_root() { # who, command...
        local who=$1 home=/root path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
        shift
        local as_user=()
        if [ "$who" != root ]; then
            home=/home/$who path=/usr/local/bin:/usr/bin:/bin as_user=(--userspec="$who:$who")
        fi
        chroot "${as_user[@]}" "$root" env -i HOME="$home" USER="$who" LOGNAME="$who" PATH="$path" \
            TERM=dumb SHELL=/bin/bash bash -c "cd ~ && $*"
    }

    status=0
    pass() { # who, folder of the clone under the home
        local who=$1 clone=$2 verb t0 rc
        local quoted
        quoted=$(printf '%q' "$clone")
        in_root "$who" git -c init.defaultBranch=main -c advice.detachedHead=false clone -q /tmp/tervik.bundle "$quoted"
        say "$who: clone in ~/$clone"
        for verb in test demo "fuzz 60"; do
            t0=$(date +%s)
            rc=0
            in_root "$who" "cd $quoted && ./run $verb" >"$logs/$who-${verb// /-}.log" 2>&1 || rc=$?
            [ $rc -eq 0 ] || status=1
            say "$who: ./run $verb: exit $rc, $(($(date +%s) - t0)) s"
            grep -E '^[0-9]+% tests passed|^Total Test time|^The following tests FAILED|^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Exception|Not Run)|^fuzz: ' \
                "$logs/$who-${verb// /-}.log" |
                sed 's/^/    /' | tee -a "$summary" || true
        done
        local home=/root
        [ "$who" = root ] || home=/home/$who
        (cd "$root$home/$clone" && sha256sum build/win32/release/Tervik.dll build/win32/release/Tervik.pdb \
            build/win32/Tervik.dll dist/*.zip) >"$logs/$who.sha256" 2>&1 || true
    }

    newcomer=$(cat "$source/tools/newcomer-folder")
    if $user_first; then
        pass "$user" "$newcomer"
        pass root tervik
    else
        pass root tervik
        pass "$user" "$newcomer"
    fi

    llvm=$(cat "$source/tools/llvm-version")
    say "== the DLLs ($root/root/tervik)"
    for dll in build/win32/release/Tervik.dll build/win32/Tervik.dll; do
        if [ -f "$root/root/tervik/$dll" ]; then
            say "$dll: $(stat -c %s "$root/root/tervik/$dll") bytes"
            in_root root "llvm-readobj-$llvm --coff-imports tervik/$dll" |
                awk '/Import \{|Name:|Symbol:/ { $1 = $1; print "    " $0 }' | tee -a "$summary"
        fi
    done
    say "== the two passes' builds (sha256)"
    sed 's/^/    /' "$logs/root.sha256" | tee -a "$summary"
    if cmp -s <(sort -k2 "$logs/root.sha256") <(sort -k2 "$logs/$user.sha256"); then
        say "identical in both passes"
    else
        say "the passes differ:"
        diff "$logs/root.sha256" "$logs/$user.sha256" | sed 's/^/    /' | tee -a "$summary"
        status=1
    fi
    say "== $release: $([ $status -eq 0 ] && echo passed || echo FAILED), $(($(date +%s) - start)) s in all"
    exit $status
}

main "$@"
exit
