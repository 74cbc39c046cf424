#!/bin/sh
# Opens the launcher of this medium. Desktops that offer to run a medium's autorun.sh start it as
# "/bin/sh autorun.sh", so this file needs no execute bit of its own; neither may the launcher: FAT
# sticks (udisks' showexec) strip the execute bits, and a medium mounted noexec runs no program at
# all. The launcher is started in this order of preference, each found out by trying it:
#   1. in place, when it has its execute bit and the mount lets its code be mapped;
#   2. through the system's dynamic loader, which needs no execute bit, where the mount allows it;
#   3. from a private copy in an exec-allowed folder of the user's, removed when the launcher ends.
# It always runs in the medium's root, where it finds the installers' folders.
cd -- "$(dirname -- "$0")" || exit 1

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

# Runs the copy and waits for it; a signal that ends this script ends the launcher first, so the
# copy is never left running without its folder.
run_copy() {
    "$1" &
    launcher=$!
    trap 'kill -TERM "$launcher" 2>/dev/null' HUP INT TERM
    while :; do
        wait "$launcher"
        status=$?
        kill -0 "$launcher" 2>/dev/null || return "$status"
    done
}

# A folder only this user can reach (mkdir fails rather than reuse anything already there), in the
# first place that lets the copy run. The umask is the folder's only: installers get the user's own.
for base in "${XDG_RUNTIME_DIR:-}" "${XDG_CACHE_HOME:-${HOME:-}/.cache}" "${TMPDIR:-/tmp}" /tmp; do
    [ -n "$base" ] && [ -d "$base" ] || continue
    private=$base/stratalon-setup.$$
    (umask 077 && mkdir -- "$private") 2>/dev/null || continue
    if cp -- "./$program" "$private/$program" 2>/dev/null && chmod 700 "$private/$program" &&
       loadable "$private/$program"; then
        run_copy "$private/$program"
        status=$?
        rm -rf -- "$private"
        exit "$status"
    fi
    rm -rf -- "$private"
done
# No loader here takes it (a static build, an unusual system): in place is the last way left.
[ -x "./$program" ] && exec "./$program"
echo "autorun.sh: cannot start $program from $(pwd): no folder lets a copy of it run" >&2
exit 126
