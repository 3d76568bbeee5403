#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Safe to run again: it asks apt only for missing packages.
#   bash scripts/install-deps.sh           the Linux build and its tests
#   bash scripts/install-deps.sh windows   the Windows build (scripts/windows.sh)
set -euo pipefail

# With "windows" (scripts/windows.sh): what the Windows build needs instead.
if [ "${1:-}" = windows ]; then
  packages=(
    cmake ninja-build ccache
    # The cross compilers for x64 and x86 Windows, with the posix thread
    # model that std::thread and std::mutex need.
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    # GoogleTest's sources, built with the cross compiler; the header-only
    # libraries, taken as they are.
    googletest nlohmann-json3-dev libcli11-dev
    # Wine, to run the x64 test programs (the x86 ones need a kernel that
    # runs 32-bit programs and Wine's 32-bit side).
    wine64
    # The window tests: a private X server for Wine's windows, and the
    # faces Wine gives "Arial" and "System" there (Liberation Sans).
    xvfb fonts-liberation
    # The station installers: wixl builds them (Debian packs it apart from
    # the rest of msitools), msiinfo reads them back for their checks.
    msitools wixl
  )
else
packages=(
  cmake ninja-build gcc g++ pkg-config
  # readelf, for the check that the tools need no Qt at start
  binutils
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev
  # The run history: the station's SQLite file, the line's PostgreSQL server
  # (libpq), and the server itself for the tests, which start a throwaway
  # cluster of their own (Debian's default cluster is not used).
  libsqlite3-dev libpq-dev postgresql
  # `ovhistory serve`, the line's page: cpp-httplib for its HTTP server (no
  # server of our own), and Debian's chromium, which the page's tests drive
  # headless and which takes the README's picture of the page.
  libcpp-httplib-dev chromium
  clang libclang-rt-14-dev
  # The window front end: Qt 6 Widgets (and QtTest for its tests), Qt's X11, Wayland
  # and offscreen platforms, Liberation Sans as the metric-compatible stand-in
  # for Arial (gui/GuiFonts.h maps the family in code), and Xvfb, the X server
  # the window test starts for itself.
  qt6-base-dev libqt6test6 qt6-qpa-plugins qt6-wayland libxcb1-dev fontconfig fonts-liberation2 xvfb
  # A build cache: the test command uses it when it is there.
  ccache
)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # A mirror that drops one download must not fail a fresh machine's first
  # run: apt retries each download, and a failed install is tried once more
  # after a fresh update (the index may have moved on under it).
  apt_options=(-o Acquire::Retries=5 -o Acquire::http::Timeout=60)
  apt-get "${apt_options[@]}" update -qq
  if ! apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "install failed; updating the package index and trying once more"
    sleep 5
    apt-get "${apt_options[@]}" update -qq
    apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi
