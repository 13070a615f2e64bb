#include "cli/RunSettings.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <variant>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "cli/CliError.h"

#ifdef _WIN32
#include "settings/qt/QtSettingsStore.h"
#else
#include "settings/IniFileSettingsStore.h"
#include "settings/SettingsIniText.h"
#include "settings/SettingsPaths.h"
#endif

namespace quillmark::cli {
namespace {

// The limit in megabytes under "Preferences\Script", value "MaxScriptSize";
// the built-in limit when it is missing, not a number or not above 0.
std::uint64_t ReadScriptSizeLimit(TSettingsStore& store) {
    constexpr std::string_view kScriptKey = "Preferences\\Script";
    if (!store.OpenKey(kScriptKey)) {
        return kMaxScriptFileBytes;
    }
    std::optional<TSettingsValue> value;
    try {
        value = store.ReadValue(kScriptKey, "MaxScriptSize");
    } catch (const std::exception&) {
        value.reset();
    }
    store.CloseKey(kScriptKey);
    if (!value || !std::holds_alternative<int32_t>(*value) || std::get<int32_t>(*value) <= 0) {
        return kMaxScriptFileBytes;
    }
    return static_cast<std::uint64_t>(std::get<int32_t>(*value)) * 1024 * 1024;
}

#ifdef _WIN32
TLoadedSettings LoadFrom(const std::optional<std::string>& file) {
    TLoadedSettings loaded;
    std::unique_ptr<TQtSettingsStore> store =
        file ? std::make_unique<TQtSettingsStore>(std::filesystem::path(*file))
             : std::make_unique<TQtSettingsStore>();
    loaded.Program.Load(*store);
    loaded.MaxScriptBytes = ReadScriptSizeLimit(*store);
    return loaded;
}
#else
TLoadedSettings LoadFrom(const std::optional<std::string>& file) {
    if (file) {
        // A file named on purpose must be a settings file: anything else
        // would run with the defaults and no journal, without a word.
        std::string text;
        try {
            text = ReadScriptFile(*file, kMaxSettingsFileBytes);
        } catch (const std::exception& error) {
            throw TCliError(Cp1251ToUtf8(error.what()));
        }
        if (!ParseSettingsIni(text)) {
            throw TCliError("\"" + *file +
                            "\" — не файл настроек: ожидаются строки [раздел], имя=значение "
                            "и комментарии");
        }
    }
    TIniFileSettingsStore store(file ? std::filesystem::path(*file) : DefaultSettingsIniFile());
    TLoadedSettings loaded;
    loaded.Program.Load(store);
    loaded.MaxScriptBytes = ReadScriptSizeLimit(store);
    return loaded;
}
#endif

}  // namespace

TLoadedSettings LoadRunSettings(const std::optional<std::string>& file) {
    try {
        if (file) {
            std::error_code error;
            if (!std::filesystem::is_regular_file(*file, error)) {
                throw TCliError("нет файла настроек \"" + *file + "\"");
            }
        }
        return LoadFrom(file);
    } catch (const TCliError&) {
        throw;
    } catch (const std::exception& error) {
        throw TCliError("не удалось прочитать настройки: " + Cp1251ToUtf8(error.what()));
    }
}

TRunSettings RunSettingsFrom(const TSettings& settings) {
    TRunSettings run;
    run.MaxRowCount = settings.MaxRowCount();
    run.CharWidth = settings.CharWidth();
    return run;
}

}  // namespace quillmark::cli
