#!/bin/sh
# Opens the launcher of this medium. Desktops that offer to run a medium's autorun.sh start it from
# anywhere; the launcher is started from the medium's own folder, without arguments.
cd -- "$(dirname -- "$0")" || exit 1
exec ./setup
