// Texts between the core (Windows-1251 bytes) and Qt (QString).
#pragma once

#include <QString>
#include <string>

namespace quillmark::gui {

// A core text for a control.
QString FromCore(const std::string& cp1251);
// A control's text for the core; characters Windows-1251 lacks become "?"
// (for names and passwords typed into fields, never for script text).
std::string ToCore(const QString& text);

}  // namespace quillmark::gui
