// The recent-files list of the main window: the files last opened, newest
// first, shown as "1. path", "2. path", ... in the "Открыть повторно" menu and
// the Open button's drop-down list, one of them check-marked (the file in the
// editor). Paths are Windows-1251 texts, as every text of the core.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SettingsStore.h"

namespace quillmark {

class TRecentFiles {
public:
    // Full paths in menu order.
    const std::vector<std::string>& Files() const { return files_; }
    bool Empty() const { return files_.empty(); }
    // The menu position of the check-marked entry; -1 for none.
    int Checked() const { return checked_; }

    // The menu captions: position counted from 1, ". ", the path.
    std::vector<std::string> Captions() const;
    // The path of a caption: what follows its first ". " (the whole caption
    // when it has none).
    static std::string PathOfCaption(std::string_view caption);

    // A file was opened: looked up without regard to letter case among the
    // first Count entries; a new one goes to the top, a known one keeps its
    // place and spelling. The list is cut to Count entries (dropping what was
    // pushed past the end) and the file's entry is check-marked.
    void Add(const std::string& path, int32_t count);

    // Reads "Recent Files": each value in the order the list was written
    // (Item0, Item1, ...; other names after them, in the store's order), at
    // most Count of them. Nothing is check-marked. A missing key gives an
    // empty list; a key that cannot be opened changes nothing; a value that is
    // not a string throws TSettingsError.
    void Load(TSettingsStore& store, int32_t count);

    // Deletes "Recent Files" as a whole and writes it again: one value per
    // entry, "Item" and its position from 0, in menu order. False when the
    // key cannot be opened (skipped, as the settings skip such keys); throws
    // TSettingsError when the store cannot keep what was written.
    bool Save(TSettingsStore& store) const;

private:
    std::vector<std::string> files_;
    int checked_ = -1;
};

}  // namespace quillmark
