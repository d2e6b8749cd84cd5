#!/usr/bin/env bash
# Installs the Debian packages the configurator needs to build, test and run.
# Quick and silent when everything is already there; works as root and through sudo.
set -euo pipefail

packages=(
    cmake ninja-build g++ make ccache
    qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
    libpugixml-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    python3
    libssl-dev openssl openssh-client git
    nlohmann-json3-dev
    libmosquitto-dev mosquitto mosquitto-clients
    dpkg-dev fakeroot desktop-file-utils lintian
    pkg-config libxcb1-dev xvfb
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
# The desk twin runs on Node.js with npm. A node from elsewhere (for example NodeSource, whose nodejs
# package brings its own npm and conflicts with Debian's) is kept: only a missing command is installed.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "These packages are missing and sudo is not available: ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
