/*
 * Computes the golden-section window size: a height of 500 gives width lround(809.0) = 809.
 */
#include "shell/WindowPresets.h"

#include <cmath>

namespace quillmark::shell {

QSize GoldenSectionSize(QSize current) {
    constexpr double kGoldenRatio = 1.618;
    const int width = static_cast<int>(std::lround(current.height() * kGoldenRatio));
    return {width, current.height()};
}

}  // namespace quillmark::shell
