#!/usr/bin/env bash
# Builds the packages with scripts/package in a scratch folder and checks them:
# lintian finds nothing to warn about in the .deb; its files, paths,
# permissions, computed Depends line and lack of maintainer scripts; one copy
# of the artwork in /usr/share/vantor that the plug-ins' resource folders link
# to, with the editor font linked to Debian's fonts-roboto-unhinted; the
# manual page, changelog and
# copyright file; the same layout in the .tar.gz under vantor-<version>/ (with
# the font itself) and its INSTALL text; the LV2 and VST3 bundles in both when
# the build made them; the extracted .deb's module loading through the host with its
# artwork; and `cmake --install --prefix` giving the tarball's layout.
#   package_test.sh SOURCE-ROOT SCRATCH-FOLDER INSTALLED-MODULE-CHECKER VERSION
set -euo pipefail
root="$1" work="$2" checker="$3" version="$4"
fail() { echo "FAIL: $*" >&2; exit 1; }

# In a fresh copy of the checkout with the script's default build folder
# (build/package), the compiles hash as the build under test's do, relative
# to the copy's root, and are cache hits.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vantor-ccache}"
unset VANTOR_BUILD_DIR
rm -rf "$work"
mkdir -p "$work/checkout"
tar -C "$root" --exclude=./build --exclude=./.git --exclude=./vantor-demo -cf - . | tar -C "$work/checkout" -xf -
export CCACHE_BASEDIR="$work/checkout"
build="$work/checkout/build/package"
log="$work/package.log"
if ! bash "$work/checkout/scripts/package" >"$log" 2>&1; then
  cat "$log"
  fail "scripts/package failed"
fi
deb="$build/packages/vantor_${version}_amd64.deb"
tarball="$build/packages/vantor-${version}.tar.gz"
[ -f "$deb" ] || fail "no $deb"
[ -f "$tarball" ] || fail "no $tarball"
lv2_built="$build/lv2/Vantor.lv2"
vst3_built="$build/vst3/Vantor.vst3"
system_font=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf

# --- the .deb as Debian judges it: no error, no warning
command -v lintian >/dev/null || fail "lintian is not installed (the test command's setup installs it)"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian reports errors or warnings"; }

# --- the .deb: control fields
[ "$(dpkg-deb -f "$deb" Package)" = vantor ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "package architecture"
depends="$(dpkg-deb -f "$deb" Depends)"
# Computed from the binaries: the C library with a version, and the
# libraries the editor and the tool link.
for lib in "libc6 (>= " libcairo2 libx11-6 libxext6 libfontconfig1 libfreetype6 libsndfile1 fonts-roboto-unhinted; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
# OpenGL is opened only on a user's request: suggested, never required.
case "$depends" in *libgl*) fail "Depends names OpenGL: $depends" ;; esac
case "$(dpkg-deb -f "$deb" Suggests)" in *libgl1*) ;; *) fail "Suggests lacks libgl1" ;; esac
# A plug-in module is no library on the search path: no ldconfig, and no
# maintainer script at all.
control_files="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')"
[ "$control_files" = "control md5sums " ] || fail "the .deb's control part holds more than control and md5sums: $control_files"

# --- the .deb: files, paths and permissions ("mode path", owner root)
listing="$work/deb-listing"
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' >"$listing"
expect() { grep -qxF -e "$1" "$listing" || { cat "$listing"; fail "the .deb lacks '$1'"; }; }
expect "-rw-r--r-- root/root ./usr/lib/clap/Vantor.clap"
# The artwork, once, in /usr/share; the module's resource folder is a link.
expect "lrwxrwxrwx root/root ./usr/lib/clap/Vantor.resources"
expect "drwxr-xr-x root/root ./usr/share/vantor/Vantor.resources/"
expect "-rwxr-xr-x root/root ./usr/bin/vantor-render"
expect "-rw-r--r-- root/root ./usr/share/doc/vantor/vantor-render.txt"
expect "-rw-r--r-- root/root ./usr/share/doc/vantor/copyright"
expect "-rw-r--r-- root/root ./usr/share/doc/vantor/changelog.gz"
expect "-rw-r--r-- root/root ./usr/share/man/man1/vantor-render.1.gz"
for name in vantor_bg2 knob smallknob button outgr ratiostack top_slide bot_slide topVU botVU numberstack; do
  for density in "" @2x @3x; do
    expect "-rw-r--r-- root/root ./usr/share/vantor/Vantor.resources/$name$density.png"
  done
done
# The font is Debian's: a link, and no licence copy for a font not shipped.
expect "lrwxrwxrwx root/root ./usr/share/vantor/Vantor.resources/Roboto-Regular.ttf"
if grep -e '/Roboto-LICENSE.txt$' "$listing"; then fail "the .deb ships the licence of a font it does not ship"; fi
if grep -v -e ' ./usr/lib/clap/' -e ' ./usr/lib/lv2/Vantor.lv2/' -e ' ./usr/lib/vst3/Vantor.vst3/' \
     -e ' ./usr/bin/vantor-render$' \
     -e ' ./usr/share/doc/vantor/' -e ' ./usr/share/man/man1/vantor-render.1.gz$' -e ' ./usr/share/vantor/' \
     -e ' ./usr/$' -e ' ./usr/bin/$' -e ' ./usr/lib/$' -e ' ./usr/lib/lv2/$' -e ' ./usr/lib/vst3/$' -e ' ./usr/share/$' \
     -e ' ./usr/share/doc/$' -e ' ./usr/share/man/$' -e ' ./usr/share/man/man1/$' "$listing"; then
  fail "the .deb installs files outside /usr/lib/clap, /usr/lib/lv2/Vantor.lv2, /usr/lib/vst3/Vantor.vst3, /usr/share/vantor, vantor-render, its manual and docs"
fi
grep -q "vantor-render \[options\] INPUT OUTPUT" <(dpkg-deb --fsys-tarfile "$deb" |
  tar -xO ./usr/share/doc/vantor/vantor-render.txt) || fail "the docs lack vantor-render's --help text"

dpkg-deb -x "$deb" "$work/root"
# What a host sees under /usr/lib, through the links (the font's stays
# unresolved until the font package is in place below).
(cd "$work/root/usr" && find -L lib ! -type d | sort) >"$work/deb-lib-files"

# --- the manual page: found by man under the package's man folder, renders
# without a warning, and names every option of the tool's --help
[ "$(MANPATH="$work/root/usr/share/man" man -w vantor-render)" = "$work/root/usr/share/man/man1/vantor-render.1.gz" ] ||
  fail "man does not find vantor-render's page in the package's man folder"
man_warnings="$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$work/root/usr/share/man/man1/vantor-render.1.gz" 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "the manual page renders with warnings: $man_warnings"
MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$work/root/usr/share/man/man1/vantor-render.1.gz" 2>/dev/null >"$work/man.txt"
grep -q "$version" "$work/man.txt" || fail "the manual page does not name version $version"
"$work/root/usr/bin/vantor-render" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+' >"$work/help-options"
[ "$(wc -l <"$work/help-options")" -gt 10 ] || fail "could not read the options from --help"
while read -r option; do
  grep -qF -- "$option" "$work/man.txt" || fail "the manual page does not describe $option"
done <"$work/help-options"

# --- the changelog is Debian's format and its newest entry is this version;
# the copyright file is machine-readable
[ "$(dpkg-parsechangelog -l "$work/root/usr/share/doc/vantor/changelog.gz" -S Version 2>/dev/null)" = "$version" ] ||
  fail "the changelog's newest entry is not version $version (add one to packaging/debian/changelog)"
head -1 "$work/root/usr/share/doc/vantor/copyright" |
  grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" || fail "the copyright file is not machine-readable"

# --- the font link leads to the file of the package in Depends
for link in $(cd "$work/root" && find . -name Roboto-Regular.ttf); do
  [ -L "$work/root/$link" ] || fail "$link is a copy, not a link to Debian's font"
  [ "$(realpath -m "/${link#./}/../$(readlink "$work/root/$link")" )" = "$system_font" ] ||
    fail "$link points to $(readlink "$work/root/$link"), not $system_font"
done
[ "$(dpkg -S "$system_font" | cut -d: -f1)" = fonts-roboto-unhinted ] || fail "$system_font is not fonts-roboto-unhinted's"

# --- the LV2 bundle, when the build made one: all of it, stripped, read-only
if [ -d "$lv2_built" ]; then
  diff <(cd "$lv2_built" && find . -mindepth 1 ! -type d ! -name Roboto-LICENSE.txt | sort) \
       <(cd "$work/root/usr/lib/lv2/Vantor.lv2" && find -L . -mindepth 1 ! -type d | sort) ||
    fail "the .deb's /usr/lib/lv2/Vantor.lv2 differs from the bundle the build made"
  for so in "$work/root/usr/lib/lv2/Vantor.lv2"/*.so; do
    [ "$(stat -c %a "$so")" = 644 ] || fail "$so is not mode 644"
    file -L "$so" | grep -q ", stripped" || fail "$so is not stripped"
  done
else
  grep -q ' ./usr/lib/lv2/' "$listing" && fail "the .deb has an LV2 folder though the build made no bundle"
fi

# --- the VST3 bundle, when the build made one: all of it, the module stripped
# and read-only where hosts look for it
if [ -d "$vst3_built" ]; then
  diff <(cd "$vst3_built" && find . -mindepth 1 ! -type d ! -name Roboto-LICENSE.txt | sort) \
       <(cd "$work/root/usr/lib/vst3/Vantor.vst3" && find -L . -mindepth 1 ! -type d | sort) ||
    fail "the .deb's /usr/lib/vst3/Vantor.vst3 differs from the bundle the build made"
  so="$work/root/usr/lib/vst3/Vantor.vst3/Contents/x86_64-linux/Vantor.so"
  [ "$(stat -c %a "$so")" = 644 ] || fail "$so is not mode 644"
  file -L "$so" | grep -q ", stripped" || fail "$so is not stripped"
else
  grep -q ' ./usr/lib/vst3/' "$listing" && fail "the .deb has a VST3 folder though the build made no bundle"
fi

# --- the .tar.gz: the same files under vantor-<version>/, plus INSTALL, with
# the artwork, the font and its licence themselves rather than links
tar -tzf "$tarball" | sed "s|^vantor-$version/||" | grep -v '/$' | sort >"$work/tar-files"
sed -n 's|^.* \./usr/||p' "$listing" | grep -v -e '/$' -e '^$' -e '^lib/' -e '^share/vantor/' >"$work/deb-files"
sort -o "$work/deb-files" "$work/deb-files" "$work/deb-lib-files"
diff <(grep -vx -e INSTALL -e '.*/Roboto-LICENSE.txt' "$work/tar-files") "$work/deb-files" ||
  fail "the tarball's layout differs from the one the .deb shows through its links"
grep -qx INSTALL "$work/tar-files" || fail "the tarball has no INSTALL text"
grep -qx lib/clap/Vantor.resources/Roboto-LICENSE.txt "$work/tar-files" || fail "the tarball lacks the font's licence"
tar -tvzf "$tarball" "vantor-$version/lib/clap/Vantor.resources/Roboto-Regular.ttf" | grep -q '^-' ||
  fail "the tarball's font is not a file"
tar -xOzf "$tarball" "vantor-$version/INSTALL" >"$work/INSTALL"
grep -q "~/.clap" "$work/INSTALL" || fail "INSTALL does not say where to copy"
if [ -d "$lv2_built" ]; then
  grep -q "~/.lv2" "$work/INSTALL" || fail "INSTALL does not say where the LV2 bundle goes"
fi
if [ -d "$vst3_built" ]; then
  grep -q "~/.vst3" "$work/INSTALL" || fail "INSTALL does not say where the VST3 bundle goes"
fi

# --- cmake --install --prefix: the tarball's layout again
cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/prefix-files"
diff "$work/prefix-files" <(grep -vx INSTALL "$work/tar-files") || fail "cmake --install lays out other files than the tarball"

# --- the .deb extracted into a scratch root: a host loads it from there, with
# the font package it depends on in place
mkdir -p "$work/root/usr/share/fonts/truetype"
ln -s /usr/share/fonts/truetype/roboto "$work/root/usr/share/fonts/truetype/roboto"
VANTOR_MODULE_UNDER_TEST="$work/root/usr/lib/clap/Vantor.clap" "$checker"
# The packaged tool finds the module installed beside it.
HOME="$work" "$work/root/usr/bin/vantor-render" --list-presets | grep -q "BussComp Los Angeles" ||
  fail "the packaged vantor-render does not find its plug-in"

rm -rf "$work"
echo "package test passed"
