/*
 * Converts between the core's Windows-1251 byte strings and QString through UTF-8, using the base
 * Cp1251 conversions in both directions.
 */
#include "app/gui/GuiText.h"

#include "base/Cp1251.h"

namespace quillmark::gui {

QString FromCore(const std::string& cp1251) {
    const std::string utf8 = Cp1251ToUtf8(cp1251);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCore(const QString& text) {
    return Utf8ToCp1251(text.toStdString());
}

}  // namespace quillmark::gui
