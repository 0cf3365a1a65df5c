/*
 * Holds one zero-filled store for the whole program, built on the first call and shared by every
 * caller.
 */
#include "core/height_store.h"

namespace heightconv {

HeightStore& TheHeightStore() {
    static HeightStore store;
    return store;
}

}  // namespace heightconv
