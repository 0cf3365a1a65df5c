#pragma once

#include <algorithm>
#include <cstdint>

#include "core/error.h"
#include "core/messages.h"

namespace heightconv::metafile {

// Drawing work one metafile may cost, counted roughly in pixels touched. It keeps a hostile file
// that repeats large fills or huge texts from holding the program for long.
inline constexpr std::int64_t kMaxWork = std::int64_t{1} << 30;
// What reading one record costs, whatever it draws.
inline constexpr std::int64_t kWorkPerRecord = 16;

class WorkBudget {
  public:
    // Counts `units` of work; throws Error(messages::kMetafileTooComplex) once the budget runs out.
    void Charge(std::int64_t units) {
        left_ -= std::max<std::int64_t>(units, 0);
        if (left_ < 0)
            throw Error(messages::kMetafileTooComplex);
    }

  private:
    std::int64_t left_ = kMaxWork;
};

}  // namespace heightconv::metafile
