// Running the script in the editor, with everything around the engine's own
// execution.
#pragma once

#include "base/TextLines.h"

namespace quillmark {

class TMainDM;

// The run, in this order: "Скрипт пустой" is raised for a text of nothing
// but blanks and line breaks; the analysis (RefreshAnalysis); when a critical
// object alert is set, the critical-objects check, whose warning must be
// answered "Продолжить" for the run to go on (false is returned otherwise);
// with BackupObject, the backup of the changed stored code; "Выполнение
// скрипта..."; the script's Execute; each command row marked " Ок" or
// " Ошибка"; the output shown; "Ошибок: N"; "Скрипт выполнен" with the
// default sound, or "Скрипт выполнен с ошибками" with the box "Внимание !!!
// Ошибка выполнения скрипта"; the invalid objects reopened; with AutoCompile
// and invalid objects left, the compile. Returns true once the script ran.
// The lines are handed on to the script (a temporary is moved, not copied).
bool RunScript(TMainDM& dm, TStringList lines);

// Whether the editor's text is empty after trimming blanks and line breaks.
bool IsEmptyScript(const TStringList& lines);

}  // namespace quillmark
