#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace heightconv::blocks {

// The names tiles gives the block files unless told otherwise, and mosaic and preview look for.
inline constexpr char kDefaultNamePattern[] = "{x}_{y}.conv";

// The names of a map's block files, relative to their folder: "{x}" and "{y}" stand for the
// block's column and row from 0, "{x:03}" pads the number with zeros to 3 digits, so that
// names sort in order; "/" makes folders ("{y}/{x}.conv"). Other braces are text. The same
// pattern reads the names back.
class NamePattern {
  public:
    // Throws Error, saying what the pattern "needs", "takes" or "has" wrong, for a pattern that
    // lacks {x} or {y}, pads badly, or leaves the folder (an absolute path, "." or "..", an empty
    // part).
    explicit NamePattern(const std::string& pattern);

    std::string Name(int bx, int by) const;

    // The block whose name `name` is, when it is one this pattern makes.
    std::optional<std::pair<int, int>> Match(std::string_view name) const;

    // Whether every block of a columns x rows grid gets a name of its own: a field followed
    // directly by digits or another field needs a width that holds the largest number.
    bool NamesEveryBlockApart(int columns, int rows) const;

    // Whether names hold folders.
    bool MakesFolders() const { return makesFolders_; }
    // How many folders deep inside the folder the names lie: the slashes in a name.
    int FolderDepth() const { return folderDepth_; }

  private:
    enum class PieceKind { Text, Column, Row };
    struct Piece {
        PieceKind kind = PieceKind::Text;
        std::string text;  // for Text
        int width = 0;     // zero padding of a field, 0 for none
    };

    // Whether the piece after `index` starts with a digit or is a field.
    bool DigitsFollow(std::size_t index) const;

    std::vector<Piece> pieces_;
    bool makesFolders_ = false;
    int folderDepth_ = 0;
};

}  // namespace heightconv::blocks
