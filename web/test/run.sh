#!/bin/sh
# make web-test: the page test and the save-states test in headless Chromium. Installs playwright-core (pinned in
# package-lock.json) from the npm registry into build-emcc/web-test once; it downloads no browser.
set -e
web=${1:-build-web}
build=${2:-build}
here=$(cd "$(dirname "$0")" && pwd)
work=build-emcc/web-test
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here"/*.mjs "$work/"
if ! cmp -s "$here/package-lock.json" "$work/.installed-lock"; then
  (cd "$work" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$work/.installed-lock"
fi
node "$work/page-test.mjs" "$web" "$build/tcgame"
exec node "$work/states-test.mjs" "$web"
