// libFuzzer target for manifests read back, as mosaic and preview read one they find in a
// folder: any bytes, refused with a message or read; what is read writes back as it reads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "blocks/block_manifest.h"
#include "core/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace heightconv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const blocks::BlockManifest manifest = blocks::ParseManifest(text);
        const std::string written = blocks::ManifestText(manifest);
        // The text written of what was read is read as the same manifest.
        if (blocks::ManifestText(blocks::ParseManifest(written)) != written)
            std::abort();
    } catch (const Error&) {
        // A clear message is the expected outcome for most inputs.
    }
    return 0;
}
