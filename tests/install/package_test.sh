#!/usr/bin/env bash
# Builds the packages with scripts/package in a scratch folder and checks them:
# the .deb's files, paths, permissions and computed Depends line; the same
# layout in the .tar.gz under vantor-<version>/ with its INSTALL text; the
# extracted .deb's module loading through the host with its artwork; and
# `cmake --install --prefix` giving the same layout.
#   package_test.sh SOURCE-ROOT SCRATCH-FOLDER INSTALLED-MODULE-CHECKER VERSION
set -euo pipefail
root="$1" work="$2" checker="$3" version="$4"
fail() { echo "FAIL: $*" >&2; exit 1; }

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vantor-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
rm -rf "$work"
mkdir -p "$work"
export VANTOR_BUILD_DIR="$work/build"
log="$work/package.log"
if ! bash "$root/scripts/package" >"$log" 2>&1; then
  cat "$log"
  fail "scripts/package failed"
fi
deb="$work/build/packages/vantor_${version}_amd64.deb"
tarball="$work/build/packages/vantor-${version}.tar.gz"
[ -f "$deb" ] || fail "no $deb"
[ -f "$tarball" ] || fail "no $tarball"

# --- the .deb: control fields
[ "$(dpkg-deb -f "$deb" Package)" = vantor ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "package architecture"
depends="$(dpkg-deb -f "$deb" Depends)"
# Computed from the binaries: the C library with a version, and the
# libraries the editor and the tool link.
for lib in "libc6 (>= " libcairo2 libx11-6 libgl1 libfontconfig1 libfreetype6 libsndfile1; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done

# --- the .deb: files, paths and permissions ("mode path", owner root)
listing="$work/deb-listing"
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' >"$listing"
expect() { grep -qxF -e "$1" "$listing" || { cat "$listing"; fail "the .deb lacks '$1'"; }; }
expect "-rw-r--r-- root/root ./usr/lib/clap/Vantor.clap"
expect "drwxr-xr-x root/root ./usr/lib/clap/Vantor.resources/"
expect "-rwxr-xr-x root/root ./usr/bin/vantor-render"
expect "-rw-r--r-- root/root ./usr/share/doc/vantor/vantor-render.txt"
for name in vantor_bg2 knob smallknob button outgr ratiostack top_slide bot_slide topVU botVU numberstack; do
  for density in "" @2x @3x; do
    expect "-rw-r--r-- root/root ./usr/lib/clap/Vantor.resources/$name$density.png"
  done
done
expect "-rw-r--r-- root/root ./usr/lib/clap/Vantor.resources/Roboto-Regular.ttf"
if grep -v -e ' ./usr/lib/clap/' -e ' ./usr/bin/vantor-render$' -e ' ./usr/share/doc/vantor/' \
     -e ' ./usr/$' -e ' ./usr/bin/$' -e ' ./usr/lib/$' -e ' ./usr/share/$' -e ' ./usr/share/doc/$' "$listing"; then
  fail "the .deb installs files outside /usr/lib/clap, /usr/bin/vantor-render and its docs"
fi
grep -q "vantor-render \[options\] INPUT OUTPUT" <(dpkg-deb --fsys-tarfile "$deb" |
  tar -xO ./usr/share/doc/vantor/vantor-render.txt) || fail "the docs lack vantor-render's --help text"

# --- the .tar.gz: the same files under vantor-<version>/, plus INSTALL
tar -tzf "$tarball" | sed "s|^vantor-$version/||" | grep -v '/$' | sort >"$work/tar-files"
sed -n 's|^.* \./usr/||p' "$listing" | grep -v -e '/$' -e '^$' | sort >"$work/deb-files"
diff <(grep -vx INSTALL "$work/tar-files") "$work/deb-files" || fail "the tarball's layout differs from the .deb's"
grep -qx INSTALL "$work/tar-files" || fail "the tarball has no INSTALL text"
tar -xOzf "$tarball" "vantor-$version/INSTALL" | grep -q "~/.clap" || fail "INSTALL does not say where to copy"

# --- cmake --install --prefix: the same layout again
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/prefix-files"
diff "$work/prefix-files" "$work/deb-files" || fail "cmake --install lays out other files than the .deb"

# --- the .deb extracted into a scratch root: a host loads it from there
dpkg-deb -x "$deb" "$work/root"
VANTOR_MODULE_UNDER_TEST="$work/root/usr/lib/clap/Vantor.clap" "$checker"
# The packaged tool finds the module installed beside it.
HOME="$work" "$work/root/usr/bin/vantor-render" --list-presets | grep -q "BussComp Los Angeles" ||
  fail "the packaged vantor-render does not find its plug-in"

rm -rf "$work"
echo "package test passed"
