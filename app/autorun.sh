#!/bin/sh
# Opens the launcher of this medium. Desktops that offer to run a medium's autorun.sh start it as
# "/bin/sh autorun.sh", so this file needs no execute bit of its own; neither may the launcher: FAT
# sticks (udisks' showexec) strip the execute bits, and a medium mounted noexec runs no program at
# all. The launcher is started in this order of preference, each found out by trying it:
#   1. in place, when it has its execute bit and the mount lets its code be mapped;
#   2. through the system's dynamic loader, which needs no execute bit, where the mount allows it;
#   3. from a private copy in an exec-allowed folder of the user's, removed when the launcher ends.
# It always runs in the medium's root, where it finds the installers' folders: the folder of this
# file, taken from $0 itself (a command substitution would drop a newline the folder's name ends in).
case $0 in
    */*) medium=${0%/*} ;;
    *) medium=. ;;
esac
cd -- "${medium:-/}" || exit 1

# --- The launcher for this machine's processor: setup (x86-64) or setup-aarch64 (arm64). Where the
# medium has none for it, the user is told so in a dialog of the desktop's (else on standard error)
# and the script ends with 1.
case "$(uname -m)" in
    x86_64 | amd64) program=setup ;;
    aarch64 | arm64) program=setup-aarch64 ;;
    *) program= ;;
esac
if [ -z "$program" ] || [ ! -f "./$program" ]; then
    message="This medium's setup program cannot run on this computer: it has none for its $(uname -m) processor."
    echo "autorun.sh: $message" >&2
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        if command -v zenity >/dev/null 2>&1; then zenity --error --title=Setup --text="$message"
        elif command -v kdialog >/dev/null 2>&1; then kdialog --title Setup --error "$message"
        elif command -v xmessage >/dev/null 2>&1; then xmessage -center "$message"
        elif command -v notify-send >/dev/null 2>&1; then notify-send Setup "$message"
        fi >/dev/null 2>&1
    fi
    exit 1
fi
# ---

# True when one of the system's dynamic loaders takes the file where it lies; sets $loader. The
# loader maps the file's code to check it, which a noexec mount refuses.
loadable() {
    for loader in /lib64/ld-linux*.so.* /lib/ld-linux*.so.* /lib64/ld64.so.* /lib/ld64.so.*; do
        [ -f "$loader" ] && "$loader" --verify "$1" >/dev/null 2>&1 && return 0
    done
    return 1
}

if loadable "./$program"; then
    [ -x "./$program" ] && exec "./$program"
    exec "$loader" "./$program"
fi

# The private copy, from the moment its folder exists to the moment it is removed: a signal that
# ends this script (any it can catch) ends the launcher first and removes its folder, whenever it
# comes. The handler only records the signal, leaves a mark in the folder (for a copy about to
# start, see run_copy) and passes it on; each step below looks at it.
private=
launcher=
ending=
on_signal() {
    ending=$1
    [ -z "$private" ] || : >"$private/ending" 2>/dev/null
    [ -z "$launcher" ] || kill -TERM "$launcher" 2>/dev/null
}
for signal in HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM XCPU XFSZ VTALRM PROF SYS; do
    trap "on_signal $signal" "$signal" 2>/dev/null
done
remove_copy() {
    [ -z "$private" ] || rm -rf -- "$private"
    private=
}
# A signal that came before the copy ran ends this script as it would have without the trap.
end_if_signalled() {
    [ -n "$ending" ] || return 0
    remove_copy
    trap - "$ending"
    kill -"$ending" $$
    exit 128
}

# Runs the copy and waits for it, through any signal, until it has ended. The child that becomes
# the copy holds this script's traps until it clears them: a TERM passed on before then is taken by
# them and lost, so the child looks for the mark a signal leaves once they are gone, and ends as
# the TERM would have ended the copy.
run_copy() {
    end_if_signalled
    ( [ ! -e "$private/ending" ] || exit 143; exec "$1" ) &
    launcher=$!
    [ -z "$ending" ] || kill -TERM "$launcher" 2>/dev/null
    while :; do
        wait "$launcher"
        status=$?
        kill -0 "$launcher" 2>/dev/null && continue  # a signal ended the wait, not the copy
        # Gone: its own status, which a wait a signal ended has not collected (127: already had).
        wait "$launcher" 2>/dev/null
        final=$?
        [ "$final" -eq 127 ] && return "$status"
        return "$final"
    done
}

# A folder only this user can reach (mkdir fails rather than reuse anything already there), named
# after the medium (the folder it is mounted on bears its label), in the first place that lets the
# copy run. The umask is the folder's only: installers get the user's own.
name=$(basename -- "$PWD" | tr -c 'A-Za-z0-9._-' '_')
name=${name%_}  # the newline basename ended with
for base in "${XDG_RUNTIME_DIR:-}" "${XDG_CACHE_HOME:-${HOME:-}/.cache}" "${TMPDIR:-/tmp}" /tmp; do
    [ -n "$base" ] && [ -d "$base" ] || continue
    end_if_signalled
    private=$base/$name-setup.$$
    (umask 077 && mkdir -- "$private") 2>/dev/null || { private=; continue; }
    if cp -- "./$program" "$private/$program" 2>/dev/null && chmod 700 "$private/$program" &&
       loadable "$private/$program"; then
        run_copy "$private/$program"
        status=$?
        remove_copy
        exit "$status"
    fi
    remove_copy
done
end_if_signalled
# No loader here takes it (a static build, an unusual system): in place is the last way left.
[ -x "./$program" ] && exec "./$program"
echo "autorun.sh: cannot start $program from $(pwd): no folder lets a copy of it run" >&2
exit 126
