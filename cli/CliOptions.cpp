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
    using TCommand = TCliOptions::TCommand;
    TCliOptions options;
    if (args.empty()) {
        throw TUsageError("не указана команда; quillmark-cli --help описывает команды");
    }
    const std::string& command = args.front();
    if (command == "--help" || command == "-h" || command == "help") {
        options.Command = TCommand::Help;
        return options;
    }
    if (command == "list") {
        options.Command = TCommand::List;
    } else if (command == "run") {
        options.Command = TCommand::Run;
    } else if (command == "analyze") {
        options.Command = TCommand::Analyze;
    } else if (command == "invalid") {
        options.Command = TCommand::Invalid;
    } else if (command == "compile") {
        options.Command = TCommand::Compile;
    } else {
        throw TUsageError("неизвестная команда \"" + command +
                          "\"; quillmark-cli --help описывает команды");
    }
    const TCommand kind = options.Command;
    const bool isRun = kind == TCommand::Run;
    const bool logsOn = kind != TCommand::List;
    const bool takesFile = kind == TCommand::List || isRun || kind == TCommand::Analyze;
    std::optional<std::string> rtfFile;
    std::optional<std::string> method;
    std::optional<std::string> encoding;
    bool filesOnly = false;
    auto isOption = [](const std::string& arg, std::string_view name) {
        return arg == name ||
               (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=');
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (filesOnly || arg.size() <= 1 || arg.front() != '-') {
            if (!takesFile) {
                throw TUsageError("команде " + command + " файл не нужен: \"" + arg + "\"");
            }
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
            options.Command = TCommand::Help;
            return options;
        } else if (kind == TCommand::List && arg == "--json") {
            options.Json = true;
        } else if (logsOn && isOption(arg, "--connect")) {
            std::string value = *OptionValue(args, i, "--connect");
            if (value.find_first_not_of(" \t") == std::string::npos) {
                throw TUsageError("пустая строка подключения в --connect");
            }
            SetOnce(options.Connect, std::move(value), "--connect");
        } else if (isRun && isOption(arg, "--rtf")) {
            std::string value = *OptionValue(args, i, "--rtf");
            if (value.empty()) {
                throw TUsageError("пустое имя файла в --rtf");
            }
            SetOnce(rtfFile, std::move(value), "--rtf");
        } else if (logsOn && isOption(arg, "--settings")) {
            std::string value = *OptionValue(args, i, "--settings");
            if (value.empty()) {
                throw TUsageError("пустое имя файла в --settings");
            }
            SetOnce(options.SettingsFile, std::move(value), "--settings");
        } else if (isRun && arg == "--backup") {
            options.Backup = true;
        } else if (isRun && arg == "--auto-compile") {
            options.AutoCompile = true;
        } else if (isRun && arg == "--yes") {
            options.AssumeYes = true;
        } else if (takesFile && isOption(arg, "--encoding")) {
            SetOnce(encoding, *OptionValue(args, i, "--encoding"), "--encoding");
            const std::optional<TEncodingChoice> choice = ParseEncodingChoice(*encoding);
            if (!choice) {
                throw TUsageError("параметр --encoding принимает cp1251, utf-8 или auto");
            }
            options.Encoding = *choice;
        } else if (kind == TCommand::Analyze && arg == "--fail-on-critical") {
            options.FailOnCritical = true;
        } else if ((isRun && isOption(arg, "--compile-method")) ||
                   (kind == TCommand::Compile && isOption(arg, "--method"))) {
            const std::string_view name = isRun ? "--compile-method" : "--method";
            SetOnce(method, *OptionValue(args, i, name), name);
            if (*method != "0" && *method != "1" && *method != "2") {
                throw TUsageError("параметр " + std::string(name) + " принимает 0, 1 или 2");
            }
            options.CompileMethod = (*method)[0] - '0';
        } else {
            throw TUsageError("неизвестный параметр \"" + arg + "\" команды " + command);
        }
    }
    if (takesFile && options.File.empty()) {
        throw TUsageError("команде " + command + " нужен файл скрипта");
    }
    options.RtfFile = rtfFile.value_or("");
    return options;
}

std::string HelpText() {
    return "Quillmark for Oracle — выполнение скриптов изменений Oracle.\n"
           "\n"
           "Использование:\n"
           "  quillmark-cli list [--json] [--encoding cp1251|utf-8|auto] ФАЙЛ\n"
           "      Разбирает скрипт и печатает список его команд, по строке на команду:\n"
           "      номер, первая строка, группа и заголовок команды. Для объекта без\n"
           "      схемы строка заканчивается предупреждением.\n"
           "      --json  по одному объекту JSON на команду, с ключами kind, caption,\n"
           "              text, qualified_name, owner, name, start_line, source_text;\n"
           "              у команд @, @@ и START ещё script_calls: какие файлы они\n"
           "              запускают (и вложенные в них) или почему файл неизвестен.\n"
           "  quillmark-cli run ФАЙЛ [--connect ПОЛЬЗОВАТЕЛЬ/ПАРОЛЬ@БАЗА] [--rtf ВЫВОД.rtf]\n"
           "                   [--settings НАСТРОЙКИ.ini] [--backup] [--auto-compile]\n"
           "                   [--compile-method 0|1|2] [--yes] [--encoding ...]\n"
           "      Подключается к базе данных и выполняет скрипт, печатая его вывод по\n"
           "      мере выполнения: на терминале в цвете, в канал — простым текстом.\n"
           "      Затем печатает список команд с отметками «Ок» и «Ошибка» и число\n"
           "      ошибок.\n"
           "      --connect  строка подключения «пользователь/пароль@база [as SYSDBA|\n"
           "                 SYSOPER]»; без неё — встроенная база SANDBOX под\n"
           "                 пользователем quillmark. База SANDBOX:КАТАЛОГ хранится в\n"
           "                 указанном каталоге, SANDBOX:MEMORY — в памяти.\n"
           "                 Без пароля («пользователь@база») пароль берётся из\n"
           "                 переменной окружения QUILLMARK_PASSWORD или\n"
           "                 спрашивается на терминале: пароль в командной строке\n"
           "                 виден всем пользователям машины в списке процессов.\n"
           "      --rtf      по окончании записывает весь вывод документом RTF.\n"
           "      --settings читает настройки (ширина столбцов, число строк, журнал\n"
           "                 команд, критичные объекты, каталог резервных копий) из\n"
           "                 этого файла, а не из настроек пользователя.\n"
           "      --backup   сохраняет исходный текст изменяемых процедур, функций и\n"
           "                 пакетов в каталог резервных копий.\n"
           "      --auto-compile  после выполнения компилирует инвалидные объекты;\n"
           "                 --compile-method выбирает вид компиляции: 0 — ALTER ...\n"
           "                 COMPILE, 1 — DBMS_UTILITY.COMPILE_SCHEMA, 2 —\n"
           "                 UTL_RECOMP.RECOMP_SERIAL (по умолчанию).\n"
           "      --yes      при найденных критичных объектах продолжает без вопроса;\n"
           "                 без терминала и без --yes выполнение прерывается.\n"
           "  quillmark-cli analyze ФАЙЛ [--connect ...] [--settings ...]\n"
           "                   [--fail-on-critical] [--encoding ...]\n"
           "      Разбор скрипта без выполнения: список команд, изменяемые, зависимые\n"
           "      и инвалидные объекты, их число, ошибки компиляции инвалидных\n"
           "      объектов и найденные критичные объекты. Файлы, запускаемые через @,\n"
           "      @@ и START, просматриваются: их объекты входят в изменяемые, а\n"
           "      файлы, которые не найти до выполнения, отмечены красным.\n"
           "      --fail-on-critical  код возврата 3, если найден критичный объект.\n"
           "  quillmark-cli invalid [--connect ...] [--settings ...]\n"
           "      Инвалидные объекты базы данных и их ошибки компиляции.\n"
           "  quillmark-cli compile [--method 0|1|2] [--connect ...] [--settings ...]\n"
           "      Компилирует инвалидные объекты выбранным видом компиляции (по\n"
           "      умолчанию 2) и печатает оставшиеся. Ctrl+C прерывает компиляцию\n"
           "      после текущего оператора.\n"
           "  quillmark-cli --help\n"
           "      Эта справка.\n"
           "\n"
           "Кодировка файла скрипта (--encoding): auto (по умолчанию) узнаёт UTF-8\n"
           "(с меткой порядка байтов или без неё) и переводит текст в Windows-1251,\n"
           "а символ, которого в Windows-1251 нет, называет со строкой и позицией;\n"
           "прочие файлы читаются в Windows-1251, двоичные данные отвергаются.\n"
           "cp1251 читает файл в Windows-1251 как есть, utf-8 требует UTF-8.\n"
           "Вывод — UTF-8.\n"
           "Код возврата: 0 — успех; 1 — выполнение с ошибками (хотя бы одна команда\n"
           "скрипта не выполнена) или прерванная компиляция; 2 — неверные аргументы,\n"
           "файл не прочитан или не записан, подключение не удалось, скрипт пустой;\n"
           "3 — найдены критичные объекты (analyze с --fail-on-critical, или run,\n"
           "прерванный перед выполнением).\n";
}

}  // namespace quillmark::cli
