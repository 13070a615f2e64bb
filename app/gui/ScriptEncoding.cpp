#include "app/gui/ScriptEncoding.h"

#include <QList>
#include <QStringView>
#include <stdexcept>

#include "base/Cp1251.h"

namespace quillmark::gui {
namespace {

// Whether Windows-1251 has a byte for the code point.
bool HasCp1251Byte(char32_t codePoint) {
    if (codePoint < 0x80) {
        return true;
    }
    const QString one = QString::fromUcs4(&codePoint, 1);
    const std::string utf8 = one.toStdString();
    return Cp1251ToUtf8(Utf8ToCp1251(utf8)) == utf8;
}

[[noreturn]] void ThrowUnmappable(const QString& text) {
    int line = 1;
    int column = 1;
    for (char32_t codePoint : text.toUcs4()) {
        if (!HasCp1251Byte(codePoint)) {
            const QString character = QString::fromUcs4(&codePoint, 1);
            const QString message =
                QStringLiteral(
                    "Символ «%1» (U+%2) в строке %3, столбце %4 нельзя записать в "
                    "кодировке Windows-1251")
                    .arg(character)
                    .arg(static_cast<uint>(codePoint), 4, 16, QLatin1Char('0'))
                    .arg(line)
                    .arg(column);
            throw std::runtime_error(Utf8ToCp1251(message.toStdString()));
        }
        if (codePoint == U'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    throw std::runtime_error(Utf8ToCp1251("Текст нельзя записать в кодировке Windows-1251"));
}

}  // namespace

std::string ScriptTextToCp1251(const QString& text) {
    const std::string utf8 = text.toStdString();
    std::string cp1251 = Utf8ToCp1251(utf8);
    if (Cp1251ToUtf8(cp1251) != utf8) {
        ThrowUnmappable(text);
    }
    return cp1251;
}

}  // namespace quillmark::gui
