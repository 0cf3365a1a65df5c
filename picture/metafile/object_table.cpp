/*
 * Keeps the objects a metafile creates in a vector whose positions are the numbers that records
 * use to name them. Storing fills or grows slots, deleting empties one without moving the others,
 * and lookups return copies. Stock objects are never in the vector: At sends their indices to
 * StockObjectAt, which builds them on request.
 */
#include "picture/metafile/object_table.h"

#include <algorithm>
#include <utility>

namespace heightconv::metafile {
namespace {

// The index arrives with kStockObjectBit still set. The DC brush and DC pen are fixed at white and
// black, and stock objects not listed give nothing.
std::optional<GdiObject> StockObjectAt(std::uint32_t index) {
    const auto solid = [](QColor color) { return Brush{BS_SOLID, color, HS_HORIZONTAL, {}}; };
    const auto pen = [](QColor color) { return Pen{PS_SOLID, 0, true, color, {}}; };
    Font fixed;
    fixed.face = QStringLiteral("Courier New");
    switch (index) {
        case WHITE_BRUSH:
        case DC_BRUSH:
            return solid(Qt::white);
        case LTGRAY_BRUSH:
            return solid(QColor(0xc0, 0xc0, 0xc0));
        case GRAY_BRUSH:
            return solid(QColor(0x80, 0x80, 0x80));
        case DKGRAY_BRUSH:
            return solid(QColor(0x40, 0x40, 0x40));
        case BLACK_BRUSH:
            return solid(Qt::black);
        case NULL_BRUSH:
            return Brush{BS_NULL, Qt::black, HS_HORIZONTAL, {}};
        case WHITE_PEN:
            return pen(Qt::white);
        case BLACK_PEN:
        case DC_PEN:
            return pen(Qt::black);
        case NULL_PEN:
            return Pen{PS_NULL, 0, true, Qt::black, {}};
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            return fixed;
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case DEFAULT_GUI_FONT:
            return Font{};
        default:
            return std::nullopt;
    }
}

}  // namespace

ObjectTable::ObjectTable(std::uint32_t starting_slots) {
    // A header asking for no objects still gets one slot, and one asking for too many gets
    // kMaxObjects.
    objects_.resize(std::clamp<std::uint32_t>(starting_slots, 1, kMaxObjects));
}

void ObjectTable::Store(std::uint32_t index, GdiObject object) {
    if (index >= kMaxObjects)
        return;
    // Storing at index 9 in a table of 4 grows it to 10 slots.
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

void ObjectTable::StoreInFreeSlot(GdiObject object, WorkBudget& budget) {
    const auto free = std::find_if(objects_.begin(), objects_.end(), [](const GdiObject& slot) {
        return std::holds_alternative<std::monostate>(slot);
    });
    // The charge is the number of occupied slots passed, and the whole table when none is free. It
    // is made before anything is stored.
    budget.Charge(free - objects_.begin());
    if (free != objects_.end()) {
        *free = std::move(object);
    } else if (objects_.size() < kMaxObjects) {
        // Reached when every slot is taken; at kMaxObjects the new object is dropped.
        objects_.push_back(std::move(object));
    }
}

void ObjectTable::Delete(std::uint32_t index) {
    if (index < objects_.size())
        objects_[index] = std::monostate{};
}

std::optional<GdiObject> ObjectTable::At(std::uint32_t index) const {
    if (index & kStockObjectBit)
        return StockObjectAt(index);
    // A deleted slot within the table gives an optional that holds std::monostate, not an empty
    // optional, so callers must still check the type.
    if (index < objects_.size())
        return objects_[index];
    return std::nullopt;
}

std::optional<Brush> ObjectTable::BrushAt(std::uint32_t index) const {
    const std::optional<GdiObject> object = At(index);
    const Brush* brush = object ? std::get_if<Brush>(&*object) : nullptr;
    return brush ? std::optional<Brush>(*brush) : std::nullopt;
}

}  // namespace heightconv::metafile
