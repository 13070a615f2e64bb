// Skins: the program always uses Qt's Fusion style; a skin is a style sheet
// "Skins/<SkinName>.qss" in a skins folder beside the program, applied when
// the file exists.
#pragma once

#include <QString>

namespace quillmark::shell {

// The skins folder: "Skins" beside the program, else the installed
// "../share/quillmark/Skins"; empty when neither exists.
QString SkinDirectory();

// The style sheet file of SkinName in Directory; empty when the name is no
// plain file name (letters, digits, blanks, "_", "-" and ".", not starting
// with ".") or no such file exists.
QString SkinFile(const QString& directory, const QString& skinName);

// Fusion, and the style sheet of SkinName from Directory when there is one
// (otherwise none). A skin file that cannot be read counts as none.
void ApplySkin(const QString& directory, const QString& skinName);

}  // namespace quillmark::shell
