#include "engine/Feedback.h"

#include <array>
#include <charconv>
#include <iterator>
#include <string_view>

#include "base/Cp1251.h"

namespace quillmark {

namespace {

struct TFeedbackEntry {
    int code;
    std::string_view text;  // UTF-8
    bool withCount;
};

constexpr TFeedbackEntry kFeedback[] = {
    {1, "Таблица создана", false},
    {2, "Роль включена", false},
    {3, "Вставлено: ", true},
    {4, "Выбрано: ", true},
    {5, "Изменено: ", true},
    {6, "Роль удалена", false},
    {7, "Представление удалено", false},
    {8, "Таблица удалена", false},
    {9, "Удалено: ", true},
    {10, "Представление создано", false},
    {11, "Пользователь удалён", false},
    {12, "Роль создана", false},
    {13, "Последовательность создана", false},
    {14, "Последовательность изменена", false},
    {16, "Последовательность удалена", false},
    {17, "Схема создана", false},
    {18, "Кластер создан", false},
    {19, "Пользователь создан", false},
    {20, "Индекс создан", false},
    {21, "Индекс удален", false},
    {22, "Кластер удалён", false},
    {23, "Index validated", false},
    {24, "Процедура изменена", false},
    {25, "Процедура изменена", false},
    {26, "Таблица изменена", false},
    {27, "Explained", false},
    {28, "Grant succeeded", false},
    {29, "Revoke succeeded", false},
    {30, "Синоним создан", false},
    {31, "Синоним удалён", false},
    {32, "Система изменена", false},
    {33, "Transaction set", false},
    {34, "PL/SQL procedure successfully completed", false},
    {35, "Table(s) locked", false},
    {37, "Таблица переименована", false},
    {38, "Коментарий добавлен", false},
    {39, "Audit succeeded", false},
    {40, "Noaudit succeeded", false},
    {41, "Индекс изменён", false},
    {42, "External database created", false},
    {43, "External database dropped", false},
    {44, "База данных создана", false},
    {45, "База данных изменена", false},
    {46, "Rollback segment created", false},
    {47, "Rollback segment altered", false},
    {48, "Rollback segment dropped", false},
    {49, "Табличное пространство создано", false},
    {50, "Табличное пространство изменено", false},
    {51, "Табличное пространство удалено", false},
    {52, "Сеанс изменён", false},
    {53, "Пользователь изменён", false},
    {54, "Commit complete", false},
    {55, "Rollback complete", false},
    {56, "Savepoint created", false},
    {57, "Control file created", false},
    {58, "Tracing altered", false},
    {59, "Триггер создан", false},
    {60, "Триггер изменён", false},
    {61, "Триггер удалён", false},
    {62, "Таблица проанализированна", false},
    {63, "Индекс проанализирован", false},
    {64, "Cluster analyzed", false},
    {65, "Профиль создан", false},
    {66, "Профиль удалён", false},
    {67, "Профиль изменён", false},
    {68, "Процедура удалена", false},
    {70, "Resource cost altered", false},
    {71, "Snapshot log created", false},
    {72, "Snapshot log altered", false},
    {73, "Snapshot log dropped", false},
    {74, "Snapshot created", false},
    {75, "Snapshot altered", false},
    {76, "Snapshot dropped", false},
    {77, "Тип создан", false},
    {78, "Тип удалён", false},
    {79, "Роль изменена", false},
    {80, "Тип изменён", false},
    {81, "Type body created", false},
    {82, "Type body altered", false},
    {83, "Type body dropped", false},
    {84, "Library dropped", false},
    {85, "Таблица очищена", false},
    {86, "Cluster truncated", false},
    {87, "Bitmapfile created", false},
    {88, "Представление изменено", false},
    {89, "Bitmapfile dropped", false},
    {90, "Ограничение установлено", false},
    {91, "Функция создана", false},
    {92, "Функция изменена", false},
    {93, "Функция удалена", false},
    {94, "Пакет создан", false},
    {95, "Пакет изменён", false},
    {96, "Пакет удалён", false},
    {97, "Тело пакета создано", false},
    {98, "Тело пакета изменено", false},
    {99, "Тело пакета удалено", false},
    {157, "Директория создана", false},
    {158, "Директория удалена", false},
    {159, "Библиотека создана", false},
};

}  // namespace

std::string RowCountText(int64_t count) {
    std::string text;
    AppendRowCountText(text, count);
    return text;
}

void AppendRowCountText(std::string& out, int64_t count) {
    // Printed after every statement: the words are converted once.
    static const std::string rows = Utf8ToCp1251(" строк");
    static const std::string row = Utf8ToCp1251(" строка");
    static const std::string fewRows = Utf8ToCp1251(" строки");
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), count);
    out.append(digits, written.ptr);
    const std::string* word = &rows;
    if (count < 11 || count > 20) {
        switch (written.ptr[-1]) {
            case '1':
                word = &row;
                break;
            case '2':
            case '3':
            case '4':
                word = &fewRows;
                break;
            default:
                break;
        }
    }
    out += *word;
}

std::string FeedbackMessage(int code, int64_t count) {
    std::string text;
    AppendFeedbackMessage(text, code, count);
    return text;
}

void AppendFeedbackMessage(std::string& out, int code, int64_t count) {
    constexpr std::size_t kCount = std::size(kFeedback);
    static const std::array<std::string, kCount> texts = [] {
        std::array<std::string, kCount> converted;
        for (std::size_t i = 0; i < kCount; ++i) {
            converted[i] = Utf8ToCp1251(kFeedback[i].text);
        }
        return converted;
    }();
    static const std::string done = "Выполнено"_cp;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (kFeedback[i].code == code) {
            out += texts[i];
            if (kFeedback[i].withCount) {
                AppendRowCountText(out, count);
            }
            return;
        }
    }
    out += done;
}

}  // namespace quillmark
