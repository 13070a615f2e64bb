/*
 * Turns the editor's text into Windows-1251 bytes and words the messages for a character the code
 * page cannot hold. Each message gives the character, its code as at least four lowercase hex
 * digits, and its line and column.
 */
#include "app/gui/ScriptEncoding.h"

#include <stdexcept>

#include "base/Cp1251.h"

namespace quillmark::gui {

QString UnmappableCharacterMessage(const QString& character, uint codePoint, int line, int column) {
    return QStringLiteral(
               "Файл в кодировке UTF-8 открыт только для чтения: символ «%1» (U+%2) в строке "
               "%3, столбце %4 нельзя записать в кодировке Windows-1251")
        .arg(character)
        .arg(codePoint, 4, 16, QLatin1Char('0'))
        .arg(line)
        .arg(column);
}

std::string ScriptTextToCp1251(const QString& text) {
    try {
        return Utf8ToCp1251Exact(text.toStdString());
    } catch (const TCp1251ConversionError& error) {
        // The window names the character itself beside its code: it can
        // show what the code page cannot hold.
        const QString message =
            QStringLiteral(
                "Символ «%1» (U+%2) в строке %3, столбце %4 нельзя записать в "
                "кодировке Windows-1251")
                .arg(QString::fromStdString(error.Character()))
                .arg(static_cast<uint>(error.CodePoint()), 4, 16, QLatin1Char('0'))
                .arg(error.Line())
                .arg(error.Column());
        // The message includes the offending character, so it is converted with the non-exact
        // Utf8ToCp1251; an exact conversion would fail on that character again.
        throw std::runtime_error(Utf8ToCp1251(message.toStdString()));
    }
}

}  // namespace quillmark::gui
