# Sourced by scripts/windows: installs the installer silently into a fresh Wine prefix and checks
# that the installed programs work: the command line gives the Linux build's bytes for a bitmap,
# a 16-bit PNG and a raw file, and for the blocks of a 1,024 x 1,024 raw map; the window opens.

CheckInstaller() {
    local setup=$1 linux_cli=$2 work prefix installed program_files
    work=$(mktemp -d)
    prefix="$work/prefix"
    # Not a condition's subshell, where bash would not stop at a failure: its own exit removes
    # the work folder, and a failure ends scripts/windows with it.
    (
        set -euo pipefail
        trap 'wineserver --kill 2>/dev/null || true; rm -rf "$work"' EXIT
        export WINEPREFIX="$prefix"
        WINEDLLOVERRIDES=mscoree,mshtml= wineboot --init >/dev/null 2>&1
        wineserver --wait
        wine "$setup" /S
        wineserver --wait
        program_files="$prefix/drive_c/Program Files/heightconv"
        [ -f "$program_files/heightconv-cli.exe" ] && [ -f "$program_files/heightconv.exe" ] &&
            [ -f "$program_files/uninstall.exe" ] ||
            { echo "install check: setup.exe /S left no programs in Program Files" >&2; exit 1; }
        [ -f "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/heightconv.lnk" ] ||
            { echo "install check: no Start-menu entry" >&2; exit 1; }
        installed=(wine "C:\\Program Files\\heightconv\\heightconv-cli.exe")

        cd "$work"
        cp "$repository/tests/data/bmpsuite/g/pal8.bmp" picture.bmp
        python3 - <<'PYTHON'
import struct
# A smooth 1,024 x 1,024 map of 16-bit samples in rows, and its first block as a raw file.
side = 1024
rows = bytearray()
for y in range(side):
    rows += struct.pack("<%dH" % side, *(((x * 37 + y * 61) * 13) % 65536 for x in range(side)))
open("map.r16", "wb").write(rows)
open("block.raw", "wb").write(rows[:131072])
PYTHON
        "$linux_cli" convert block.raw block.conv
        "$linux_cli" export block.conv samples.png
        for input in picture.bmp samples.png block.raw; do
            "$linux_cli" convert "$input" "linux-$input.conv"
            "${installed[@]}" convert "$input" "windows-$input.conv"
            cmp "linux-$input.conv" "windows-$input.conv"
            echo "install check: $input converts to the Linux build's bytes"
        done
        "$linux_cli" tiles map.r16 linux-blocks --size 1024x1024 --layout rows --quiet
        "${installed[@]}" tiles map.r16 windows-blocks --size 1024x1024 --layout rows --quiet
        # The blocks byte for byte; the manifest too, but for the digits of the map's time beyond
        # what Windows keeps (100 ns).
        diff -r -x heightconv-blocks.json linux-blocks windows-blocks
        for side in linux windows; do
            sed -E 's/("modified": "[^"]*\.[0-9]{7})[0-9]*Z"/\1Z"/' \
                "$side-blocks/heightconv-blocks.json" >"$side-manifest.json"
        done
        cmp linux-manifest.json windows-manifest.json
        echo "install check: tiles of a 1,024 x 1,024 raw map gives the Linux build's $(ls windows-blocks | wc -l) files (the manifest's time to 100 ns)"

        # The window: its top-level window appears on a virtual display, drawn by a Wine server
        # started there (the one of the runs above has no display).
        wineserver --kill 2>/dev/null || true
        wineserver --wait
        RunUnderXvfb bash -c '
            wine "C:\\Program Files\\heightconv\\heightconv.exe" & program=$!
            found=$(timeout 30 xdotool search --sync --onlyvisible --name "^Heightmap converter$" | head -n 1)
            kill "$program" 2>/dev/null; wineserver --kill 2>/dev/null || true
            [ -n "$found" ]'
        echo "install check: heightconv.exe opens its window"
    )
}
