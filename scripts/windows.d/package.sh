# Sourced by scripts/windows: the zip and the installer of a Windows build tree.

objdump_windows=x86_64-w64-mingw32-objdump
strip_windows=x86_64-w64-mingw32-strip

# The DLLs a program or DLL imports by name, as its import table lists them.
ImportedDlls() {
    "$objdump_windows" -p "$1" | awk '/DLL Name:/ {print $3}'
}

# Copies beside the programs every DLL they load, found by walking the imports from each of
# `binaries` through the build's DLL folders; a DLL found in none of them is the system's own.
CopyImportedDlls() {
    local stage=$1 folders=$2
    shift 2
    local queue=("$@") seen=" " binary dll folder
    while [ ${#queue[@]} -gt 0 ]; do
        binary=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r dll; do
            [ -n "$dll" ] || continue
            case "$seen" in *" ${dll,,} "*) continue ;; esac
            seen+="${dll,,} "
            IFS=';' read -r -a dll_folders <<<"$folders"
            for folder in "${dll_folders[@]}"; do
                if [ -f "$folder/$dll" ]; then
                    cp "$folder/$dll" "$stage/$dll"
                    queue+=("$stage/$dll")
                    break
                fi
            done
        done < <(ImportedDlls "$binary")
    done
}

ProjectVersion() {
    awk -F= '/^CMAKE_PROJECT_VERSION:/ {print $2}' "$1/CMakeCache.txt"
}

MakeWindowsPackages() {
    local build=$1 version folders qt_plugins name stage
    version=$(ProjectVersion "$build")
    folders=$(awk -F= '/^HEIGHTCONV_WINDOWS_DLL_FOLDERS:/ {print $2}' "$build/CMakeCache.txt")
    qt_plugins="$qt_prefix/plugins"
    name="heightconv-$version-win64"
    stage="$build/package/$name"
    rm -rf "$build/package"
    mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/fonts"
    cp "$build/app/heightconv.exe" "$build/cli/heightconv-cli.exe" "$stage/"
    # The plugins Qt loads by itself: the Windows platform, its native style, the icon reader.
    cp "$qt_plugins/platforms/qwindows.dll" "$stage/platforms/"
    cp "$qt_plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
    cp "$qt_plugins/imageformats/qico.dll" "$stage/imageformats/"
    CopyImportedDlls "$stage" "$folders" "$stage"/*.exe "$stage"/*/*.dll
    "$strip_windows" --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll
    # The window's font, for a system without "MS Sans Serif", with its licence.
    cp /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf "$stage/fonts/"
    cp /usr/share/doc/fonts-liberation/copyright "$stage/fonts/LiberationSans-LICENSE.txt"

    rm -f "$build/$name.zip" "$build/heightconv-$version-setup.exe"
    (cd "$build/package" && zip -q -r -9 -X "../$name.zip" "$name")
    makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" \
        -DOUTFILE="$(realpath "$build")/heightconv-$version-setup.exe" \
        packaging/windows/installer.nsi
    echo "windows: $build/$name.zip ($(du -h "$build/$name.zip" | cut -f1))"
    echo "windows: $build/heightconv-$version-setup.exe ($(du -h "$build/heightconv-$version-setup.exe" | cut -f1))"
}
