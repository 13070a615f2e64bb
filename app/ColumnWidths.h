// The widths of a grid's columns: while its dataset fetches, each field keeps
// the widest text of its values plus 10 pixels; after the dataset opens or
// refreshes, a column is its title plus 20 pixels when that is wider, else
// its widest value, at most 300 pixels. Widths are measured by the caller in
// the grid's font.
#pragma once

namespace quillmark {

inline constexpr int kValueWidthMargin = 10;
inline constexpr int kTitleWidthMargin = 20;
inline constexpr int kMaxColumnWidth = 300;

// The field's widest width after a value of ValueWidth (a null counts as
// an empty text) was fetched.
int WidestValueWidth(int widestSoFar, int valueWidth);

// The column's width after its dataset opened or refreshed.
int ColumnWidthAfterOpen(int titleWidth, int widestValueWidth);

}  // namespace quillmark
