#include "cli/RunSettings.h"

#include <filesystem>
#include <stdexcept>

#include "app/qt/QtSettingsStore.h"
#include "cli/CliError.h"
#include "engine/Cp1251.h"

namespace quillmark::cli {

TSettings LoadRunSettings(const std::optional<std::string>& file) {
    TSettings settings;
    try {
        if (file) {
            std::error_code error;
            if (!std::filesystem::is_regular_file(*file, error)) {
                throw TCliError("нет файла настроек \"" + *file + "\"");
            }
            TQtSettingsStore store{std::filesystem::path(*file)};
            settings.Load(store);
        } else {
            TQtSettingsStore store;
            settings.Load(store);
        }
    } catch (const TCliError&) {
        throw;
    } catch (const std::exception& error) {
        throw TCliError("не удалось прочитать настройки: " + Cp1251ToUtf8(error.what()));
    }
    return settings;
}

}  // namespace quillmark::cli
