// The editor's text for the core: Windows-1251 bytes, refused when the code
// page lacks one of its characters.
#pragma once

#include <QString>
#include <string>

namespace quillmark::gui {

// Text in Windows-1251. Raises std::runtime_error (a Windows-1251 message)
// naming the line, the column (both from 1) and the first character the code
// page lacks.
std::string ScriptTextToCp1251(const QString& text);

// Why a UTF-8 file opens for viewing only: its first character the code
// page lacks, with its line and column (both from 1).
QString UnmappableCharacterMessage(const QString& character, uint codePoint, int line, int column);

}  // namespace quillmark::gui
