#include "cli/CliOptions.h"

#include <string_view>

namespace quillmark::cli {

namespace {

// "--name VALUE" or "--name=VALUE" at args[i]: the value, advancing i past
// it; nothing when args[i] is another argument.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    if (arg != name) {
        return std::nullopt;
    }
    if (i + 1 >= args.size()) {
        throw TUsageError("параметру " + std::string(name) + " нужно значение");
    }
    return args[++i];
}

void SetOnce(std::optional<std::string>& field, std::string value, std::string_view name) {
    if (field) {
        throw TUsageError("параметр " + std::string(name) + " указан дважды");
    }
    field = std::move(value);
}

}  // namespace

TCliOptions ParseCliOptions(const std::vector<std::string>& args) {
    TCliOptions options;
    if (args.empty()) {
        throw TUsageError("не указана команда; quillmark-cli --help описывает команды");
    }
    const std::string& command = args.front();
    if (command == "--help" || command == "-h" || command == "help") {
        options.Command = TCliOptions::TCommand::Help;
        return options;
    }
    if (command == "list") {
        options.Command = TCliOptions::TCommand::List;
    } else if (command == "run") {
        options.Command = TCliOptions::TCommand::Run;
    } else {
        throw TUsageError("неизвестная команда \"" + command +
                          "\"; quillmark-cli --help описывает команды");
    }
    const bool isRun = options.Command == TCliOptions::TCommand::Run;
    std::optional<std::string> rtfFile;
    bool filesOnly = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool isOption = !filesOnly && arg.size() > 1 && arg.front() == '-';
        if (!isOption) {
            if (!options.File.empty()) {
                throw TUsageError("команде " + command + " нужен один файл, указано больше");
            }
            if (arg.empty()) {
                throw TUsageError("пустое имя файла скрипта");
            }
            options.File = arg;
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            options.Command = TCliOptions::TCommand::Help;
            return options;
        } else if (!isRun && arg == "--json") {
            options.Json = true;
        } else if (isRun && (arg == "--connect" || arg.starts_with("--connect="))) {
            std::string value = *OptionValue(args, i, "--connect");
            if (value.find_first_not_of(" \t") == std::string::npos) {
                throw TUsageError("пустая строка подключения в --connect");
            }
            SetOnce(options.Connect, std::move(value), "--connect");
        } else if (isRun && (arg == "--rtf" || arg.starts_with("--rtf="))) {
            std::string value = *OptionValue(args, i, "--rtf");
            if (value.empty()) {
                throw TUsageError("пустое имя файла в --rtf");
            }
            SetOnce(rtfFile, std::move(value), "--rtf");
        } else if (isRun && (arg == "--settings" || arg.starts_with("--settings="))) {
            std::string value = *OptionValue(args, i, "--settings");
            if (value.empty()) {
                throw TUsageError("пустое имя файла в --settings");
            }
            SetOnce(options.SettingsFile, std::move(value), "--settings");
        } else {
            throw TUsageError("неизвестный параметр \"" + arg + "\" команды " + command);
        }
    }
    if (options.File.empty()) {
        throw TUsageError("команде " + command + " нужен файл скрипта");
    }
    options.RtfFile = rtfFile.value_or("");
    return options;
}

std::string HelpText() {
    return "Quillmark for Oracle — выполнение скриптов изменений Oracle.\n"
           "\n"
           "Использование:\n"
           "  quillmark-cli list [--json] ФАЙЛ\n"
           "      Разбирает скрипт и печатает список его команд, по строке на команду:\n"
           "      номер, первая строка, группа и заголовок команды. Для объекта без\n"
           "      схемы строка заканчивается предупреждением.\n"
           "      --json  по одному объекту JSON на команду, с ключами kind, caption,\n"
           "              text, qualified_name, owner, name, start_line, source_text.\n"
           "  quillmark-cli run ФАЙЛ [--connect ПОЛЬЗОВАТЕЛЬ/ПАРОЛЬ@БАЗА] [--rtf ВЫВОД.rtf]\n"
           "                   [--settings НАСТРОЙКИ.ini]\n"
           "      Подключается к базе данных и выполняет скрипт, печатая его вывод по\n"
           "      мере выполнения: на терминале в цвете, в канал — простым текстом.\n"
           "      --connect  строка подключения «пользователь/пароль@база [as SYSDBA|\n"
           "                 SYSOPER]»; без неё — встроенная база SANDBOX под\n"
           "                 пользователем quillmark. База SANDBOX:КАТАЛОГ хранится в\n"
           "                 указанном каталоге, SANDBOX:MEMORY — в памяти.\n"
           "      --rtf      по окончании записывает весь вывод документом RTF.\n"
           "      --settings читает настройки (ширина столбцов, число строк, журнал\n"
           "                 команд) из этого файла, а не из настроек пользователя.\n"
           "  quillmark-cli --help\n"
           "      Эта справка.\n"
           "\n"
           "Файл скрипта читается в кодировке Windows-1251; вывод — UTF-8.\n"
           "Код возврата: 0 — успех; 1 — выполнение с ошибками (хотя бы одна команда\n"
           "скрипта не выполнена); 2 — неверные аргументы, файл не прочитан или не\n"
           "записан, подключение не удалось.\n";
}

}  // namespace quillmark::cli
