#include "journal/DataFileName.h"

#include "base/Cp1251.h"
#include "settings/SettingsPaths.h"

namespace quillmark {

std::filesystem::path ProgramDataDirectory() {
    // "<data directory>/Backup/": the folder above the backup folder.
    const std::filesystem::path backup(Cp1251ToUtf8(DefaultBackupDirectory(CurrentProgramFile())));
    return backup.parent_path().parent_path();
}

std::string ResolveDataFileName(const std::string& name,
                                const std::filesystem::path& dataDirectory) {
    const std::filesystem::path path(Cp1251ToUtf8(name));
    if (dataDirectory.empty() || path.empty() || path.is_absolute()) {
        return path.string();
    }
    return (dataDirectory / path).string();
}

}  // namespace quillmark
