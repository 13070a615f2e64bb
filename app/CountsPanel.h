// The counts panel under the pages: commands, changed, dependent and invalid
// objects, and errors of the last run.
#pragma once

#include <string>

namespace quillmark {

struct TCountLabel {
    std::string Text;
    // Drawn red instead of the normal colour.
    bool Red = false;

    bool operator==(const TCountLabel&) const = default;
};

struct TCountsPanel {
    // The captions before any count: "Команд:", "Изменяемые:", "Зависимые:",
    // "Инвалидные:", "Ошибок:".
    TCountsPanel();

    TCountLabel CommandCount;
    TCountLabel ObjectCount;
    TCountLabel DependentCount;
    TCountLabel InvalidCount;
    TCountLabel ErrorCount;
};

// "Команд: " and the number.
TCountLabel CommandCountLabel(int count);
// " Изменяемые: " and the number of changed objects.
TCountLabel ObjectCountLabel(int count);
// " Зависимые: " and the number of dependent objects.
TCountLabel DependentCountLabel(int count);
// " Инвалидные: " and the number, red when above 0.
TCountLabel InvalidCountLabel(int count);
// "Ошибок: " and the error count of a run, red when above 0.
TCountLabel ErrorCountLabel(int count);
// The error count's text between an analysis and the next run.
std::string ErrorCountCaption();

}  // namespace quillmark
