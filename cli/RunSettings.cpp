#include "cli/RunSettings.h"

#include <filesystem>
#include <stdexcept>

#include "base/Cp1251.h"
#include "cli/CliError.h"

#ifdef _WIN32
#include "settings/qt/QtSettingsStore.h"
#else
#include "settings/IniFileSettingsStore.h"
#include "settings/SettingsPaths.h"
#endif

namespace quillmark::cli {
namespace {

#ifdef _WIN32
void LoadFrom(TSettings& settings, const std::optional<std::string>& file) {
    if (file) {
        TQtSettingsStore store{std::filesystem::path(*file)};
        settings.Load(store);
    } else {
        TQtSettingsStore store;
        settings.Load(store);
    }
}
#else
void LoadFrom(TSettings& settings, const std::optional<std::string>& file) {
    TIniFileSettingsStore store(file ? std::filesystem::path(*file) : DefaultSettingsIniFile());
    settings.Load(store);
}
#endif

}  // namespace

TSettings LoadRunSettings(const std::optional<std::string>& file) {
    TSettings settings;
    try {
        if (file) {
            std::error_code error;
            if (!std::filesystem::is_regular_file(*file, error)) {
                throw TCliError("нет файла настроек \"" + *file + "\"");
            }
        }
        LoadFrom(settings, file);
    } catch (const TCliError&) {
        throw;
    } catch (const std::exception& error) {
        throw TCliError("не удалось прочитать настройки: " + Cp1251ToUtf8(error.what()));
    }
    return settings;
}

TRunSettings RunSettingsFrom(const TSettings& settings) {
    TRunSettings run;
    run.MaxRowCount = settings.MaxRowCount();
    run.CharWidth = settings.CharWidth();
    return run;
}

}  // namespace quillmark::cli
