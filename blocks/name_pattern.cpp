#include "blocks/name_pattern.h"

#include <cctype>
#include <charconv>

#include "core/error.h"

namespace heightconv::blocks {
namespace {

constexpr char kFieldStart = '{';
constexpr char kFieldEnd = '}';
constexpr char kFolderSeparator = '/';
constexpr int kWidestField = 9;  // every block number fits in 9 digits

constexpr char kColumnLetter = 'x';
constexpr char kRowLetter = 'y';

// Where the next field starts from `at` on: "{x" or "{y" followed by "}" or ":". Other braces
// are text.
std::size_t FieldStart(const std::string& pattern, std::size_t at) {
    for (; at < pattern.size(); ++at) {
        if (pattern[at] != kFieldStart || at + 2 >= pattern.size())
            continue;
        const char letter = pattern[at + 1];
        const char next = pattern[at + 2];
        if ((letter == kColumnLetter || letter == kRowLetter) && (next == kFieldEnd || next == ':'))
            return at;
    }
    return pattern.size();
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::size_t DigitsNeeded(int largest) {
    return std::to_string(largest).size();
}

}  // namespace

NamePattern::NamePattern(const std::string& pattern) {
    const auto refuse = [](const std::string& why) { throw Error(why); };
    bool has_column = false;
    bool has_row = false;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t field_at = FieldStart(pattern, at);
        if (field_at != at) {
            pieces_.push_back({PieceKind::Text, pattern.substr(at, field_at - at), 0});
            at = field_at;
            continue;
        }
        const std::size_t close = pattern.find(kFieldEnd, at);
        if (close == std::string::npos)
            refuse("has a field that is not closed with '}'");
        const std::string_view field = std::string_view(pattern).substr(at + 1, close - at - 1);
        Piece piece;
        piece.kind = field.front() == kColumnLetter ? PieceKind::Column : PieceKind::Row;
        if (field.size() > 1) {
            // ":0N", zeros to N digits.
            const std::string_view width = field.substr(1);
            const char* end = width.data() + width.size();
            if (!width.starts_with(":0") || width.size() < 3 ||
                std::from_chars(width.data() + 2, end, piece.width).ptr != end || piece.width < 1 ||
                piece.width > kWidestField) {
                refuse("pads with zeros as {x:0N} and {y:0N}, N from 1 to 9");
            }
        }
        has_column = has_column || piece.kind == PieceKind::Column;
        has_row = has_row || piece.kind == PieceKind::Row;
        pieces_.push_back(piece);
        at = close + 1;
    }
    if (!has_column || !has_row)
        refuse("needs both {x} and {y}, so that every block has a file of its own");
    // Each part between slashes must be a name inside the folder.
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = pattern.find(kFolderSeparator, start);
        const std::string part = pattern.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            refuse("names files inside OUTDIR: no empty part, '.' or '..' between slashes");
        if (slash == std::string::npos)
            break;
        makesFolders_ = true;
        ++folderDepth_;
        start = slash + 1;
    }
}

std::string NamePattern::Name(int bx, int by) const {
    std::string name;
    for (const Piece& piece : pieces_) {
        if (piece.kind == PieceKind::Text) {
            name += piece.text;
            continue;
        }
        const std::string number = std::to_string(piece.kind == PieceKind::Column ? bx : by);
        if (number.size() < static_cast<std::size_t>(piece.width))
            name.append(static_cast<std::size_t>(piece.width) - number.size(), '0');
        name += number;
    }
    return name;
}

bool NamePattern::DigitsFollow(std::size_t index) const {
    if (index + 1 >= pieces_.size())
        return false;
    const Piece& next = pieces_[index + 1];
    return next.kind != PieceKind::Text || IsDigit(next.text.front());
}

std::optional<std::pair<int, int>> NamePattern::Match(std::string_view name) const {
    std::optional<int> column;
    std::optional<int> row;
    std::size_t at = 0;
    for (std::size_t index = 0; index < pieces_.size(); ++index) {
        const Piece& piece = pieces_[index];
        if (piece.kind == PieceKind::Text) {
            if (name.substr(at, piece.text.size()) != piece.text)
                return std::nullopt;
            at += piece.text.size();
            continue;
        }
        std::size_t end = at;
        while (end < name.size() && IsDigit(name[end]))
            ++end;
        // Before more digits a padded field has exactly its width.
        if (piece.width > 0 && DigitsFollow(index))
            end = std::min(end, at + static_cast<std::size_t>(piece.width));
        const std::string_view digits = name.substr(at, end - at);
        const auto width = static_cast<std::size_t>(piece.width);
        // Only the name this pattern makes for the number: no missing or extra zeros.
        if (digits.empty() || digits.size() < width ||
            (digits.size() > std::max<std::size_t>(width, 1) && digits.front() == '0')) {
            return std::nullopt;
        }
        int value = 0;
        if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
            return std::nullopt;
        std::optional<int>& slot = piece.kind == PieceKind::Column ? column : row;
        if (slot && *slot != value)
            return std::nullopt;
        slot = value;
        at = end;
    }
    if (at != name.size())
        return std::nullopt;
    return std::pair{*column, *row};
}

bool NamePattern::NamesEveryBlockApart(int columns, int rows) const {
    for (std::size_t index = 0; index < pieces_.size(); ++index) {
        const Piece& piece = pieces_[index];
        if (piece.kind == PieceKind::Text || !DigitsFollow(index))
            continue;
        const int largest = (piece.kind == PieceKind::Column ? columns : rows) - 1;
        if (piece.width == 0 || DigitsNeeded(largest) > static_cast<std::size_t>(piece.width))
            return false;
    }
    return true;
}

}  // namespace heightconv::blocks
