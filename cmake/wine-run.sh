#!/usr/bin/env bash
# Runs one Windows program of the cross build under Wine. CTest calls it as
# the build's CMAKE_CROSSCOMPILING_EMULATOR:
#
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]   runs the program, exits with its code
#   wine-run.sh PREFIX --init                  only makes sure PREFIX exists
#
# PREFIX is a Wine prefix of the build's own (inside the build folder), so the
# tests never touch the user's ~/.wine. The build creates it once (--init);
# when it is missing at test time, the first program creates it under a lock
# while any others started meanwhile wait, so parallel ctest runs are safe.
#
# BRENLO_WINE may name the Wine loader; otherwise wine64 on the PATH, then
# Debian's /usr/lib/wine/wine64, then wine.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM.exe [ARGS...] | $0 PREFIX --init" >&2
  exit 2
fi
prefix=$1
shift
case $prefix in
  /*) ;;
  *) prefix=$PWD/$prefix ;;  # Wine takes only an absolute WINEPREFIX
esac

wine=${BRENLO_WINE:-}
if [ -z "$wine" ]; then
  for candidate in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
      wine=$(command -v "$candidate")
      break
    fi
  done
fi
if [ -z "$wine" ]; then
  echo "wine-run.sh: no Wine loader found (tried wine64, /usr/lib/wine/wine64, wine)." \
       "Install wine64 (make deps) or set BRENLO_WINE to the loader." >&2
  exit 2
fi
wineserver=$(dirname "$wine")/wineserver
if [ ! -x "$wineserver" ]; then
  wineserver=$(command -v wineserver || true)
fi

export WINEPREFIX=$prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no desktop menu entries in $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The programs use message-only windows, which need no display driver.
unset DISPLAY WAYLAND_DISPLAY

ready=$prefix/.brenlo-ready
if [ ! -f "$ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$ready" ]; then
    # The lock descriptor stays out of Wine's processes, so that a lingering
    # wineserver never holds the lock.
    if ! "$wine" wineboot --init >"$prefix.log" 2>&1 9>&-; then
      echo "wine-run.sh: creating the Wine prefix $prefix failed; see $prefix.log" >&2
      exit 2
    fi
    if [ -n "$wineserver" ]; then
      "$wineserver" -w 9>&-
    fi
    touch "$ready"
  fi
  exec 9>&-
fi

if [ "$1" = "--init" ]; then
  exit 0
fi
exec "$wine" "$@"
