#!/usr/bin/env bash
# Runs a Windows program under Wine in a new prefix whose display is set to
# DPI dots per inch (its LogPixels), with VEMRA_DISPLAY_DPI=DPI.
# Usage: at_dpi.sh DPI PROGRAM_EXE [ARGUMENT...]
set -uo pipefail
dpi=$1
shift
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=${WINEDEBUG:--all} VEMRA_DISPLAY_DPI=$dpi
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$work"' EXIT
WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i >/dev/null 2>&1 || { echo "no new prefix" >&2; exit 1; }
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
  { echo "cannot set the display to $dpi DPI" >&2; exit 1; }
# The setting is read when Wine's processes start.
wineserver -k
wineserver -w
wine "$@"
