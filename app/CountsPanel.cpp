#include "app/CountsPanel.h"

#include "base/Cp1251.h"

namespace quillmark {

TCountsPanel::TCountsPanel()
    : CommandCount{"Команд:"_cp},
      ObjectCount{"Изменяемые:"_cp},
      DependentCount{"Зависимые:"_cp},
      InvalidCount{"Инвалидные:"_cp},
      ErrorCount{ErrorCountCaption()} {}

TCountLabel CommandCountLabel(int count) {
    return {"Команд: "_cp + std::to_string(count), false};
}

TCountLabel ObjectCountLabel(int count) {
    return {" Изменяемые: "_cp + std::to_string(count), false};
}

TCountLabel DependentCountLabel(int count) {
    return {" Зависимые: "_cp + std::to_string(count), false};
}

TCountLabel InvalidCountLabel(int count) {
    return {" Инвалидные: "_cp + std::to_string(count), count > 0};
}

TCountLabel ErrorCountLabel(int count) {
    return {"Ошибок: "_cp + std::to_string(count), count > 0};
}

std::string ErrorCountCaption() {
    return "Ошибок:"_cp;
}

}  // namespace quillmark
