// The window-size presets of the "Окно" menu.
#pragma once

#include <QSize>

namespace quillmark::shell {

// "800x600" and "640x480".
inline constexpr QSize kWindow800x600{800, 600};
inline constexpr QSize kWindow640x480{640, 480};

// "Золотое сечение": the width becomes the height times 1.618, rounded; the
// height stays.
QSize GoldenSectionSize(QSize current);

}  // namespace quillmark::shell
