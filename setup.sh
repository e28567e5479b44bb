#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The set-up on a bare Debian or Ubuntu, where not even make is installed yet: installs the
# packages a make target needs (tools/install-deps.sh, make and the compiler included), then runs
# that target with the rest of the arguments.
#   ./setup.sh play       build the programs and start the game
#   ./setup.sh test       build everything and run every test suite
#   ./setup.sh TARGET [VAR=VALUE...]   another target of the Makefile (bench, release, asan, fuzz, web, web-bench, deb, install)
# As root it installs what is missing; as anyone else it prints the one command to run first.
set -e
cd "$(dirname "$0")"
target=${1:-play}
[ $# -gt 0 ] && shift

case "$target" in
  play | programs | install) role=play ;;
  test | build | bench | release | asan | deps) role=test ;;
  fuzz | fuzz-long) role=fuzz ;;
  web | web-serve | web-test | web-bench) role=web ;;
  deb) role=package ;;
  -h | --help) sed -n '3,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "setup.sh: unknown target '$target' (play, test, bench, release, asan, fuzz, web, deb, install)" >&2
     exit 2 ;;
esac

./tools/install-deps.sh "$role"
exec make "$target" "$@"
