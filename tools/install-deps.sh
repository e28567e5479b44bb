#!/bin/sh
# Installs the Debian packages tcgame needs to build, test and benchmark.
# As root it runs apt-get for whatever is missing; otherwise it prints the command to run.
set -e
PACKAGES="cmake g++ make pkg-config libsdl2-dev libtomlplusplus-dev libpng-dev libgtest-dev googletest libbenchmark-dev netpbm sox clang libclang-rt-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing >/dev/null || {
    apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing >/dev/null; }
else
  echo "tcgame needs these Debian packages. Install them with:"
  echo "  sudo apt-get install -y$missing"
  exit 1
fi
