#!/usr/bin/env bash
# Installs the Debian packages Korvan needs to build, run and test, when any is missing.
set -euo pipefail
packages=(
    cmake ninja-build g++ ccache
    qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    fonts-ipafont-gothic fonts-noto-cjk qt6-translations-l10n
    xvfb xdotool xclip x11-utils xauth poppler-utils imagemagick
    desktop-file-utils appstream
    openbox dbus dbus-x11 fcitx5 fcitx5-anthy fcitx5-frontend-qt6 ibus ibus-anthy
    clang libclang-rt-14-dev
    cups cups-client libcups2-dev
    # romaji search of find=…>>: the library, loaded at run time, and its dictionary
    libmigemo1 cmigemo-common
    qt6-wayland   # runs natively in a Wayland session
    sway wtype wl-clipboard   # the Wayland end-to-end tests: compositor, typist, clipboard
    lintian dpkg-dev   # checks the Debian package; dpkg-shlibdeps finds its dependencies
    libxcb1-dev # the end-to-end tests ask the program for an X round trip
    libharfbuzz-dev # vertical text shaped on the font's own tables
    libicu-dev # Unicode's vertical orientation of characters
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
