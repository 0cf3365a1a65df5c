#include "core/console_text.h"

#include <cstddef>
#include <cstdlib>

namespace heightconv {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;

void AppendByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

void AppendCodePoint(std::string& out, char32_t code_point) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHexDigits[(code_point >> shift) & 0xF];
}

// The length of the well-formed UTF-8 sequence at the start of `text` (2 to 4 bytes) and its
// code point, or 0 for a byte that starts none.
int SequenceAt(std::string_view text, char32_t& code_point) {
    const auto lead = static_cast<unsigned char>(text[0]);
    int length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < static_cast<std::size_t>(length))
        return 0;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code_point = code_point << 6 | (next & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    return code_point < least || code_point > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string PlainText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte < kFirstPrintable || byte == kDelete) {
            AppendByte(out, byte);
            text.remove_prefix(1);
            continue;
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            text.remove_prefix(1);
            continue;
        }
        char32_t code_point = 0;
        const int length = SequenceAt(text, code_point);
        if (length == 0) {
            AppendByte(out, byte);
            text.remove_prefix(1);
        } else {
            if (code_point >= kFirstC1 && code_point <= kLastC1)
                AppendCodePoint(out, code_point);
            else
                out.append(text.substr(0, static_cast<std::size_t>(length)));
            text.remove_prefix(static_cast<std::size_t>(length));
        }
    }
    return out;
}

bool DiagnosticsWanted() {
    const char* value = std::getenv(kDiagnosticsVariable);
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

}  // namespace heightconv
