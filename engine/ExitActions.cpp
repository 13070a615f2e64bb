#include "engine/ExitActions.h"

#include <stdexcept>

#include "base/Cp1251.h"

namespace quillmark {

namespace {

bool IsExitValueWord(std::string_view word) {
    if (word == "SUCCESS" || word == "FAILURE" || word == "WARNING" || word == "SQL.SQLCODE" ||
        word == "SQL.OSCODE") {
        return true;
    }
    if (word.size() > 1 && word.front() == ':') {
        return true;
    }
    std::string_view digits = word;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return false;
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::runtime_error ExitUsageError() {
    return std::runtime_error(
        "Использование: EXIT [SUCCESS | FAILURE | WARNING | n | :переменная | SQL.SQLCODE | "
        "SQL.OSCODE] [COMMIT | ROLLBACK]"_cp);
}

std::runtime_error WheneverUsageError() {
    return std::runtime_error(
        "Использование: WHENEVER {SQLERROR | OSERROR} {EXIT [SUCCESS | FAILURE | WARNING | n | "
        ":переменная | SQL.SQLCODE | SQL.OSCODE] [COMMIT | ROLLBACK] | CONTINUE [COMMIT | "
        "ROLLBACK | NONE]}"_cp);
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) {
            break;
        }
        std::size_t end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        words.emplace_back(text.substr(start, end - start));
        pos = end;
    }
    return words;
}

TExitAction ParseExitAction(const std::vector<std::string>& words) {
    TExitAction action;
    std::size_t next = 0;
    if (next < words.size() && IsExitValueWord(words[next])) {
        action.Value = words[next++];
    }
    if (next < words.size()) {
        if (words[next] == "COMMIT") {
            action.Transaction = TTransactionEnd::Commit;
        } else if (words[next] == "ROLLBACK") {
            action.Transaction = TTransactionEnd::Rollback;
        } else {
            throw ExitUsageError();
        }
        ++next;
    }
    if (next < words.size()) {
        throw ExitUsageError();
    }
    return action;
}

TWheneverAction ParseWheneverAction(const std::vector<std::string>& words) {
    TWheneverAction action;
    if (words.empty()) {
        throw WheneverUsageError();
    }
    if (words[0] == "EXIT") {
        action.Exit = true;
        try {
            action.ExitAction = ParseExitAction({words.begin() + 1, words.end()});
        } catch (const std::runtime_error&) {
            throw WheneverUsageError();
        }
        return action;
    }
    if (words[0] != "CONTINUE" || words.size() > 2) {
        throw WheneverUsageError();
    }
    if (words.size() == 2) {
        if (words[1] == "COMMIT") {
            action.Transaction = TTransactionEnd::Commit;
        } else if (words[1] == "ROLLBACK") {
            action.Transaction = TTransactionEnd::Rollback;
        } else if (words[1] != "NONE") {
            throw WheneverUsageError();
        }
    }
    return action;
}

int ProcessExitStatus(int64_t value) {
    return value >= 0 && value <= 255 ? static_cast<int>(value) : 1;
}

}  // namespace quillmark
