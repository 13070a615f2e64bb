#include "app/DiskChange.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace quillmark {

TFileStamp ReadFileStamp(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error) || error) {
        return {};
    }
    TFileStamp stamp;
    stamp.Size = std::filesystem::file_size(file, error);
    if (error) {
        return {};
    }
    const auto written = std::filesystem::last_write_time(file, error);
    if (error) {
        return {};
    }
    stamp.WrittenAt =
        std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    stamp.Exists = true;
    return stamp;
}

TDiskChangeAction DiskChangeAction(const TFileStamp& known, const TFileStamp& now,
                                   bool textModified) {
    if (!now.Exists || now == known) {
        return TDiskChangeAction::None;
    }
    return textModified ? TDiskChangeAction::Ask : TDiskChangeAction::Reload;
}

}  // namespace quillmark
