#!/usr/bin/env bash
# Runs the README's first command, scripts/install, as a new user would, in a
# copy of the checkout with HOME in a scratch folder, then checks what it left:
# the module with its artwork in ~/.clap, the LV2 bundle in ~/.lv2 and the
# VST3 bundle in ~/.vst3 when the build made them, vantor-render in ~/.local/bin (and the hint that it is not on
# PATH) with a manual page man finds from there, the rendered demo, and an
# installed module that a host loads and whose editor shows the artwork.
#   install_test.sh SOURCE-ROOT SCRATCH-FOLDER INSTALLED-MODULE-CHECKER VERSION
set -euo pipefail
root="$1" work="$2" checker="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The compiler cache stays the user's. The script runs in a fresh copy of the
# checkout with its default folders (build/release, vantor-demo), as in a new
# clone: paths relative to the copy's root are those of the build under test,
# and scripts/install hashes them so, so its compiles are cache hits.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vantor-ccache}"
unset CCACHE_BASEDIR VANTOR_BUILD_DIR VANTOR_DEMO_DIR
rm -rf "$work"
mkdir -p "$work/home" "$work/checkout"
tar -C "$root" --exclude=./build --exclude=./.git --exclude=./vantor-demo -cf - . | tar -C "$work/checkout" -xf -
export HOME="$work/home"
build="$work/checkout/build/release"
demo="$work/checkout/vantor-demo"
# ~/.local/bin is not on this PATH, so the script must say so.
log="$work/install.log"
if ! bash "$work/checkout/scripts/install" >"$log" 2>&1; then
  cat "$log"
  fail "scripts/install failed"
fi

for f in .clap/Vantor.clap .clap/Vantor.resources/vantor_bg2.png .clap/Vantor.resources/knob@2x.png \
         .clap/Vantor.resources/Roboto-Regular.ttf; do
  [ -f "$HOME/$f" ] || fail "~/$f was not installed"
done
[ -x "$HOME/.local/bin/vantor-render" ] || fail "~/.local/bin/vantor-render was not installed"
# man looks beside the bin folders on PATH, so this is what `man vantor-render`
# opens once ~/.local/bin is on it.
[ "$(env -u MANPATH PATH="$HOME/.local/bin:$PATH" man -w vantor-render 2>/dev/null)" = "$HOME/.local/share/man/man1/vantor-render.1" ] ||
  fail "man does not find vantor-render's page from ~/.local/bin"
bundle="$build/lv2/Vantor.lv2"
if [ -d "$bundle" ]; then
  diff -r "$bundle" "$HOME/.lv2/Vantor.lv2" || fail "~/.lv2/Vantor.lv2 differs from the bundle the build made"
else
  [ ! -e "$HOME/.lv2" ] || fail "~/.lv2 was made though the build made no LV2 bundle"
fi
vst3_bundle="$build/vst3/Vantor.vst3"
if [ -d "$vst3_bundle" ]; then
  diff -r "$vst3_bundle" "$HOME/.vst3/Vantor.vst3" || fail "~/.vst3/Vantor.vst3 differs from the bundle the build made"
else
  [ ! -e "$HOME/.vst3" ] || fail "~/.vst3 was made though the build made no VST3 bundle"
fi
grep -q "not on your PATH" "$log" || { cat "$log"; fail "no hint that ~/.local/bin is not on PATH"; }
for f in demo-input.wav demo-output.wav demo-plot.png; do
  [ -s "$demo/$f" ] || fail "the demo did not write $f"
done
# The installed tool finds the installed plug-in by itself.
"$HOME/.local/bin/vantor-render" --list-presets | grep -q "BussComp Los Angeles" ||
  fail "the installed vantor-render does not list the factory presets"

VANTOR_MODULE_UNDER_TEST="$HOME/.clap/Vantor.clap" "$checker"
rm -rf "$work"
echo "install test passed"
