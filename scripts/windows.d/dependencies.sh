# Sourced by scripts/windows: the Debian packages of the Windows build, and Qt and libpng
# cross-built once from Debian's own source packages into a cache folder outside the repository,
# named by their versions and reused while present.

windows_packages=(
    # the cross compiler (the POSIX thread model, which std::thread needs) and zlib for Windows
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
    # the build, and Qt's host tools, of the same version as the Qt built for Windows
    cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils
    # GoogleTest's sources, built for Windows with the tests; the JSON headers of the manifest
    googletest nlohmann-json3-dev
    # running the programs and the tests, and the screenshot of the window
    wine wine64 xvfb xauth xdotool x11-utils imagemagick
    # the window's font, shipped with the Windows program
    fonts-liberation
    # the zip and the installer
    zip nsis
)

# Installs what is missing, as scripts/setup does.
InstallWindowsPackages() {
    local missing=() package
    for package in "${windows_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || {
            echo "windows: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
            exit 1
        }
        as_root=(sudo)
    fi
    echo "windows: installing ${missing[*]}"
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# apt-get with a private list of Debian's source packages, kept in the cache folder; the
# system's own lists are neither read nor changed. The security suite is left out: its source
# files are not all reachable, and the main suite's version is the one wanted.
apt_state="$windows_cache/apt"
PrivateApt() {
    "$1" -o Dir::Etc::sourcelist="$apt_state/sources.sources" -o Dir::Etc::sourceparts=- \
        -o Dir::State::Lists="$apt_state/lists" -o Dir::Cache="$apt_state/cache" \
        -o APT::Sandbox::User=root "${@:2}"
}

ReadySourceList() {
    [ -s "$apt_state/lists/.updated" ] && return 0
    mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
    local system=/etc/apt/sources.list.d/debian.sources uris signed_by
    uris=$(awk '/^URIs:/ && !/security/ {print $2; exit}' "$system" 2>/dev/null || true)
    signed_by=$(awk '/^Signed-By:/ {print $2; exit}' "$system" 2>/dev/null || true)
    cat >"$apt_state/sources.sources" <<SOURCES
Types: deb-src
URIs: ${uris:-http://deb.debian.org/debian}
Suites: bookworm bookworm-updates
Components: main
Signed-By: ${signed_by:-/usr/share/keyrings/debian-archive-keyring.gpg}
SOURCES
    PrivateApt apt-get -q update
    date >"$apt_state/lists/.updated"
}

# The newest version of a source package in the private list.
SourceVersion() {
    PrivateApt apt-cache showsrc "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}

# Downloads and unpacks a source package once; prints the folder of its sources.
UnpackedSource() {
    local name=$1 version=$2 upstream folder
    upstream=${version#*:}
    upstream=${upstream%-*}
    folder="$windows_cache/sources/$name-$version"
    if [ ! -f "$folder/.unpacked" ]; then
        rm -rf "$folder" "$windows_cache/sources/download-$name"
        mkdir -p "$windows_cache/sources/download-$name"
        (cd "$windows_cache/sources/download-$name" &&
            PrivateApt apt-get -q source --download-only "$name=$version" >&2 &&
            dpkg-source --no-check -x ./*.dsc "$folder" >&2)
        rm -rf "$windows_cache/sources/download-$name"
        touch "$folder/.unpacked"
    fi
    echo "$folder"
}

# Qt's Core, Gui, Widgets and Test, with the windows and offscreen platforms and the icon
# format: what the window and its tests use, and nothing more, so that a cold build stays short.
qt_features=(
    -no-opengl -no-dbus -no-fontconfig -no-glib -no-icu -no-vulkan
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -no-feature-testlib_selfcover -no-feature-tabletevent -no-feature-sessionmanager
    -no-feature-imageformat_jpeg -no-feature-gif -no-feature-jpeg -no-feature-movie
    -no-feature-accessibility -no-feature-pdf -no-feature-textodfwriter -no-feature-cssparser
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz
)

BuildQt() {
    qt_prefix="$windows_cache/qt-$qt_version"
    [ -f "$qt_prefix/.complete" ] && return 0
    echo "windows: building Qt $qt_version for Windows (once; about 25 minutes on two cores)"
    local sources build
    sources=$(UnpackedSource qt6-base "$qt_version")
    build="$windows_cache/build/qt-$qt_version"
    rm -rf "$qt_prefix"
    mkdir -p "$build"
    (cd "$build" &&
        nice -n 10 "$sources/configure" -prefix "$qt_prefix" -xplatform win32-g++ \
            -qt-host-path /usr -release -shared -nomake examples -nomake tests "${qt_features[@]}" \
            -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repository/cmake/mingw-w64.cmake" \
            -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" >configure.log 2>&1 ||
        { tail -n 40 configure.log >&2; exit 1; })
    nice -n 10 cmake --build "$build" --parallel "$build_jobs"
    cmake --install "$build" >/dev/null
    touch "$qt_prefix/.complete"
    rm -rf "$build"
}

BuildLibpng() {
    png_prefix="$windows_cache/libpng-$png_version"
    [ -f "$png_prefix/.complete" ] && return 0
    echo "windows: building libpng $png_version for Windows (once)"
    local sources build
    sources=$(UnpackedSource libpng1.6 "$png_version")
    build="$windows_cache/build/libpng-$png_version"
    rm -rf "$png_prefix" "$build"
    nice -n 10 cmake -S "$sources" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repository/cmake/mingw-w64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$png_prefix" -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >/dev/null
    nice -n 10 cmake --build "$build" --parallel "$build_jobs" >/dev/null
    cmake --install "$build" >/dev/null
    touch "$png_prefix/.complete"
    rm -rf "$build"
}

# nlohmann-json is headers only, the same for Windows: a copy of Debian's, with its CMake files,
# in a prefix of its own, so that the cross build finds it without seeing the system's headers.
ReadyJsonHeaders() {
    local version
    version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
    json_prefix="$windows_cache/nlohmann-json-$version"
    [ -f "$json_prefix/.complete" ] && return 0
    rm -rf "$json_prefix"
    mkdir -p "$json_prefix/include" "$json_prefix/share/cmake"
    cp -r /usr/include/nlohmann "$json_prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$json_prefix/share/cmake/"
    touch "$json_prefix/.complete"
}
