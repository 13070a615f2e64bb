#include "cli/CliOptions.h"

namespace quillmark::cli {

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
    if (command != "list") {
        throw TUsageError("неизвестная команда \"" + command +
                          "\"; quillmark-cli --help описывает команды");
    }
    options.Command = TCliOptions::TCommand::List;
    bool filesOnly = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!filesOnly && arg == "--") {
            filesOnly = true;
        } else if (!filesOnly && arg == "--json") {
            options.Json = true;
        } else if (!filesOnly && (arg == "--help" || arg == "-h")) {
            options.Command = TCliOptions::TCommand::Help;
            return options;
        } else if (!filesOnly && arg.size() > 1 && arg.front() == '-') {
            throw TUsageError("неизвестный параметр \"" + arg + "\"");
        } else if (options.File.empty()) {
            options.File = arg;
        } else {
            throw TUsageError("команде list нужен один файл, указано больше");
        }
    }
    if (options.File.empty()) {
        throw TUsageError("команде list нужен файл скрипта");
    }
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
           "  quillmark-cli --help\n"
           "      Эта справка.\n"
           "\n"
           "Файл скрипта читается в кодировке Windows-1251; вывод — UTF-8.\n"
           "Код возврата: 0 — успех, 2 — неверные аргументы или файл не прочитан.\n";
}

}  // namespace quillmark::cli
