/*
 * Builds a height store for tests from a formula, a conversion pass and two header words.
 */
#include "tests/support/mixed_store.h"

#include "core/conversion_rules.h"

namespace heightconv::testing {

std::unique_ptr<HeightStore> MixedStore() {
    auto store = std::make_unique<HeightStore>();
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y)
            store->Heightmap[x][y] = static_cast<std::uint8_t>(x * 7 + y * 13);
    }
    // The conversion works on the heights filled in above, each cut to eight bits: 340 is stored
    // as 84.
    ConvertHeightmap(*store, 18);
    store->HeaderWords = BuildHeader("22", "23");
    return store;
}

std::string AsString(const std::vector<std::byte>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace heightconv::testing
