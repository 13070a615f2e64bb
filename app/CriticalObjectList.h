// The critical-objects list as the list dialog edits it: the settings' text
// split into entries, an entry looked up without regard to letter case and
// added when absent, and the entries joined back. Texts are Windows-1251.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// One entry per line (CR LF, LF or CR ends a line; a final line break adds
// no entry).
std::vector<std::string> SplitCriticalObjects(std::string_view text);
// Each entry followed by CR LF.
std::string JoinCriticalObjects(const std::vector<std::string>& entries);
// The index of the entry equal to Text without regard to letter case
// (Windows-1251 letters included); -1 when there is none.
int FindCriticalObject(const std::vector<std::string>& entries, std::string_view text);
// "Добавить": the index of the entry found as above, else Text appended as
// typed and its index. The dialog selects that entry.
int AddCriticalObject(std::vector<std::string>& entries, std::string_view text);

}  // namespace quillmark
