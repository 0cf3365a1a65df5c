#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed command line program, which
# must load no GUI toolkit or display library. WINDOW (yes or no) says whether the build holds
# the window, which is then installed too.
# usage: install_test.sh CMAKE BUILD_DIR VERSION WINDOW
set -euo pipefail
cmake=$1 build=$2 version=$3 window=${4:-yes}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
if [ "$window" = yes ]; then
    [ -x "$prefix/bin/heightconv" ] || fail "the window was not installed in bin/"
    [ -f "$prefix/share/applications/heightconv.desktop" ] || fail "no desktop entry"
    grep -q '^Exec=heightconv$' "$prefix/share/applications/heightconv.desktop" ||
        fail "the desktop entry does not start the window"
else
    [ ! -e "$prefix/bin/heightconv" ] || fail "a build without the window installed one"
fi

# A command line for machines without a desktop: none of a GUI toolkit's libraries.
toolkit=$(ldd "$prefix/bin/heightconv-cli" | grep -E 'libQt6|libX11|libEGL|libGL|libxcb|libfontconfig' || true)
[ -z "$toolkit" ] || fail "the installed heightconv-cli loads $toolkit"

reported=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/heightconv-cli" --version)
[ "$reported" = "heightconv-cli $version" ] || fail "--version printed '$reported'"

# Rasters go through the GDAL module, which the installed program finds in its library folder.
printf 'ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 4\n' >"$prefix/grid.asc"
"$prefix/bin/heightconv-cli" convert "$prefix/grid.asc" "$prefix/grid.conv" --scale 0 4 ||
    fail "the installed program did not read an ASCII grid"
[ "$(stat -c %s "$prefix/grid.conv")" = 393234 ] || fail "the grid's conversion file is not whole"
echo "installed and ran: $reported, and read a raster through GDAL"
