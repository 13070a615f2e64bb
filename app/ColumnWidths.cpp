#include "app/ColumnWidths.h"

#include <algorithm>

namespace quillmark {

int WidestValueWidth(int widestSoFar, int valueWidth) {
    return std::max(widestSoFar, valueWidth + kValueWidthMargin);
}

int ColumnWidthAfterOpen(int titleWidth, int widestValueWidth) {
    const int title = titleWidth + kTitleWidthMargin;
    if (title > widestValueWidth) {
        return title;
    }
    return std::min(widestValueWidth, kMaxColumnWidth);
}

}  // namespace quillmark
