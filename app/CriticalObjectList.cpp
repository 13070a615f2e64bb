#include "app/CriticalObjectList.h"

#include "base/Cp1251Case.h"
#include "base/TextLines.h"

namespace quillmark {

std::vector<std::string> SplitCriticalObjects(std::string_view text) {
    return SplitLines(text);
}

std::string JoinCriticalObjects(const std::vector<std::string>& entries) {
    return JoinLines(entries);
}

int FindCriticalObject(const std::vector<std::string>& entries, std::string_view text) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (SameText1251(entries[i], text)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AddCriticalObject(std::vector<std::string>& entries, std::string_view text) {
    const int found = FindCriticalObject(entries, text);
    if (found >= 0) {
        return found;
    }
    entries.emplace_back(text);
    return static_cast<int>(entries.size()) - 1;
}

}  // namespace quillmark
