#pragma once

#include <cstdint>
#include <memory>

#include "core/conversion_rules.h"
#include "core/height_store.h"

namespace heightconv {

// Varied sources, so that no branch or table lookup is always the same, and the default
// header and picture-derived planes for the writers.
inline std::unique_ptr<HeightStore> MixedStore() {
    auto store = std::make_unique<HeightStore>();
    for (int x = 0; x < kBlockSize; ++x) {
        for (int y = 0; y < kBlockSize; ++y) {
            store->Heightmap[x][y] = static_cast<std::uint8_t>(x * 7 + y * 13);
            store->RawSamples[x][y] = static_cast<std::uint16_t>(x * 40503u + y * 257u);
        }
    }
    ConvertHeightmap(*store, 18);
    store->HeaderWords = BuildHeader("22", "23");
    return store;
}

}  // namespace heightconv
