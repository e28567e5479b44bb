#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make web-test: the page test and the save-states test in headless Chromium; make web-bench: the
# page's CPU cost (bench/web-cpu.mjs). Installs playwright-core (pinned in package-lock.json) from the
# npm registry into build-emcc/web-test once; it downloads no browser.
# Usage: run.sh WEB_DIR NATIVE_BUILD  |  run.sh --bench WEB_DIR
set -e
bench=
if [ "$1" = --bench ]; then bench=1; shift; fi
web=${1:-build-web}
build=${2:-build}
here=$(cd "$(dirname "$0")" && pwd)
work=build-emcc/web-test
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here"/*.mjs "$here/../../bench/web-cpu.mjs" "$work/"
if ! cmp -s "$here/package-lock.json" "$work/.installed-lock"; then
  (cd "$work" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$work/.installed-lock"
fi
if [ -n "$bench" ]; then exec node "$work/web-cpu.mjs" "$web"; fi
node "$work/page-test.mjs" "$web" "$build/tcgame"
exec node "$work/states-test.mjs" "$web"
