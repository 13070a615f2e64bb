// A file open in the editor changed by another program: what the window
// does about it.
#pragma once

#include <cstdint>
#include <string>

namespace quillmark {

// What tells one state of a file from another: whether it exists, its size
// and the time it was last written.
struct TFileStamp {
    bool Exists = false;
    std::uintmax_t Size = 0;
    std::int64_t WrittenAt = 0;

    bool operator==(const TFileStamp&) const = default;
};

// The file's stamp now; a file that cannot be examined does not exist.
TFileStamp ReadFileStamp(const std::string& path);

enum class TDiskChangeAction {
    // Nothing changed since the stamp was taken, or the file is gone (the
    // text stays; Save writes it again).
    None,
    // Changed, the editor's text unmodified: read the file again.
    Reload,
    // Changed while the text is modified: ask which to keep.
    Ask,
};

TDiskChangeAction DiskChangeAction(const TFileStamp& known, const TFileStamp& now,
                                   bool textModified);

}  // namespace quillmark
