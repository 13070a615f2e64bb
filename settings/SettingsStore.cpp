/*
 * Builds the wrong-type error, naming the value by its full path "key\name", or by its name alone
 * at the root.
 */
#include "settings/SettingsStore.h"

#include "base/Cp1251.h"

namespace quillmark {

TSettingsError WrongValueTypeError(std::string_view key, std::string_view name) {
    std::string path(key);
    if (!path.empty()) {
        path += '\\';
    }
    path += name;
    return TSettingsError("Неверный тип данных параметра \""_cp + path + "\"");
}

}  // namespace quillmark
