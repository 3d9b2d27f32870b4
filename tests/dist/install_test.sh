#!/usr/bin/env bash
# Installs the game into a throw-away prefix, moves that prefix, and plays the installed
# program headless from an unrelated folder: it must find its content by its own place.
# Validates the desktop entry and metainfo where the validators are installed.
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/brimful-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
mv "$work/first" "$work/moved"  # a moved install must still work
p=$work/moved
id=games.brimful.cup

for f in bin/brimful share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/brimful/stages/001.json \
         share/brimful/catalogue/cups.json share/brimful/art/hud_star.svg; do
  [ -e "$p/$f" ] || fail "missing $f"
done
for s in 16 24 32 48 64 128 256 512; do
  png=$p/share/icons/hicolor/${s}x${s}/apps/$id.png
  [ -s "$png" ] || fail "missing icon ${s}x${s}"
  [ "$(head -c 4 "$png" | tail -c 3)" = PNG ] || fail "icon ${s}x${s} is not a PNG"
done

mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
version=$(env -u BRIMFUL_CONTENT_DIR "$p/bin/brimful" --version)
[[ "$version" =~ ^brimful\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
grep -q "<release version=\"${version#brimful }\"" "$p/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo's release is not $version"

env -u BRIMFUL_CONTENT_DIR SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$p/bin/brimful" --headless --frames 90 --data-dir "$work/data" --screenshot "$work/shot.png" \
  2> "$work/run.err" || { cat "$work/run.err" >&2; fail "the installed game did not run"; }
[ "$(stat -c %s "$work/shot.png")" -gt 1000 ] || fail "the screenshot is empty"
[ ! -e "$work/elsewhere/content" ] || fail "the game wrote into the working folder"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$p/share/applications/$id.desktop" || fail "desktop entry"
else
  echo "desktop-file-validate not installed: desktop entry not validated"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net --pedantic "$p/share/metainfo/$id.metainfo.xml" || fail "metainfo"
else
  echo "appstreamcli not installed: metainfo not validated"
fi
echo "installed, moved and played: $version"
