#include "blocks/block_bytes.h"

#include "blocks/block_messages.h"
#include "core/error.h"
#include "core/file_io.h"

namespace heightconv::blocks {

BlockFileBuffer::BlockFileBuffer() : bytes_(new std::byte[kConversionFileSize + 1]) {}

BlockBytes BlockFileBuffer::Read(const std::string& path) {
    InputFile file(path);
    if (!file.IsRegular())
        throw Error(messages::kNotARegularFile);
    if (file.Size() != static_cast<std::int64_t>(kConversionFileSize))
        throw Error(messages::ConversionFileSize(static_cast<std::size_t>(file.Size()),
                                                 kConversionFileSize));
    const std::size_t length = file.ReadUpTo(std::span(bytes_.get(), kConversionFileSize + 1));
    file.Close();
    // The file may have changed since it was looked at.
    if (length > kConversionFileSize)
        throw Error(messages::ConversionFileLongerThan(kConversionFileSize));
    if (length != kConversionFileSize)
        throw Error(messages::ConversionFileSize(length, kConversionFileSize));
    return BlockBytes(bytes_.get(), kConversionFileSize);
}

}  // namespace heightconv::blocks
