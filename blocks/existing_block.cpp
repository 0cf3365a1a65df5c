#include "blocks/existing_block.h"

#include <array>
#include <cstddef>

#include "core/conversion_file.h"
#include "core/little_endian.h"

namespace heightconv::blocks {

ExistingBlock LookAtExistingBlock(const OutputFolder& folder, const std::string& name,
                                  const HeaderBlock& header) {
    std::array<std::byte, kHeaderBytes> bytes;
    switch (folder.Look(name, static_cast<std::int64_t>(kConversionFileSize), bytes)) {
        case OutputFolder::Entry::Missing:
            return ExistingBlock::None;
        case OutputFolder::Entry::Other:
            return ExistingBlock::Other;
        case OutputFolder::Entry::FileOfSize:
            break;
    }
    for (int w = 0; w < kHeaderWordCount; ++w) {
        if (GetWord(bytes.data() + kWordBytes * w) != header[static_cast<std::size_t>(w)])
            return ExistingBlock::Other;
    }
    return ExistingBlock::Done;
}

}  // namespace heightconv::blocks
