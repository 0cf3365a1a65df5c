#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "picture/metafile/gdi_objects.h"
#include "picture/metafile/work_budget.h"

namespace heightconv::metafile {

// Objects are addressed by a 32-bit index; the table never grows beyond this.
inline constexpr std::uint32_t kMaxObjects = 65536;

// The objects a metafile has created, by index. EMF records name the slot; WMF records take the
// lowest free one. Indices with kStockObjectBit set name stock objects instead.
class ObjectTable {
  public:
    // Room for `starting_slots` objects to start with, as the metafile's header asks.
    explicit ObjectTable(std::uint32_t starting_slots);

    void Store(std::uint32_t index, GdiObject object);
    // Looking for the free slot costs work: a file that fills the table and keeps creating
    // objects would otherwise search it over and over.
    void StoreInFreeSlot(GdiObject object, WorkBudget& budget);
    void Delete(std::uint32_t index);

    // The object at `index`, or nothing past the table or for an unknown stock object.
    std::optional<GdiObject> At(std::uint32_t index) const;
    // The brush at `index`, if that is one.
    std::optional<Brush> BrushAt(std::uint32_t index) const;

  private:
    std::vector<GdiObject> objects_;
};

}  // namespace heightconv::metafile
