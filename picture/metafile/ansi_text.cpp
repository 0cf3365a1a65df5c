/*
 * Turns Windows-1252 bytes into UTF-16 one for one, so the result has as many characters as the
 * input has bytes, zeros included.
 */
#include "picture/metafile/ansi_text.h"

namespace heightconv::metafile {

QString FromAnsi(QByteArrayView text) {
    // Windows-1252 differs from Latin-1 only in 0x80..0x9f.
    static constexpr char16_t kHigh[32] = {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table.
        const auto byte = static_cast<unsigned char>(text[i]);
        // 0x80 becomes kHigh[0], the euro sign; 0xe9 keeps its value.
        result[i] = QChar(byte >= 0x80 && byte < 0xa0 ? kHigh[byte - 0x80] : char16_t{byte});
    }
    return result;
}

}  // namespace heightconv::metafile
