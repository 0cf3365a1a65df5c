#include "maps/world_file.h"

#include <cstdio>
#include <span>

#include "core/file_io.h"

namespace heightconv::maps {

std::string PathWithExtension(const std::string& path, std::string_view extension) {
    const std::size_t name = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool has_extension =
        dot != std::string::npos && (name == std::string::npos || dot > name + 1);
    return (has_extension ? path.substr(0, dot) : path) + std::string(extension);
}

std::string WorldFileText(const GeoTransform& t) {
    // Lines A, D, B, E, C, F of Esri's world file: a world file places the centre of the
    // top-left cell, a geotransform its corner.
    const double lines[] = {
        t[1], t[4], t[2], t[5], t[0] + 0.5 * t[1] + 0.5 * t[2], t[3] + 0.5 * t[4] + 0.5 * t[5]};
    std::string text;
    for (const double value : lines) {
        // The largest double takes 309 digits before the point.
        char line[352];
        std::snprintf(line, sizeof line, "%.10f\n", value);
        text += line;
    }
    return text;
}

void WriteSideFile(const std::string& path, const std::string& text) {
    OutputFile file(path, WriteMode::ReplaceWhenComplete);
    file.Write(std::as_bytes(std::span(text.data(), text.size())), 1);
    file.Close();
}

}  // namespace heightconv::maps
