#!/usr/bin/env bash
# Installs the Debian packages Torvane needs, when any are missing: those to build always, those
# the tests use with --test, and OWFS's with TORVANE_OWFS=ON.
set -euo pipefail
packages=(build-essential cmake pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libqt6svg6 qt6-l10n-tools)
[ "${1:-}" = --test ] && packages+=(poppler-utils lintian appstream desktop-file-utils qt6-translations-l10n)
owfs=(libow-dev owserver)
[ "${TORVANE_OWFS:-OFF}" = ON ] && packages+=("${owfs[@]}")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
for p in "${owfs[@]}"; do
    if [[ " ${missing[*]} " == *" $p "* ]]; then
        echo "Installeren van OWFS (libow-dev, owserver): dat zet de kernelmodules wire, ds2490 en ds9490r op de zwarte lijst en voegt een owserver-dienst op poort 4304 toe."
        break
    fi
done
echo "Installeren: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
