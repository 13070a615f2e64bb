// What the analysis and the invalid-objects page show, as text: the object
// grids, the counts panel and the compilation errors.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/CountsPanel.h"
#include "cli/TextTable.h"

namespace quillmark {
class TOracleDataSet;
}

namespace quillmark::cli {

// The grid's columns "Владелец", "Объект", "Тип", "Создан", "Изменён",
// "Статус" with the rows of an open dataset of the object statements, from
// its first row to its last (the dataset is put back on its first row); no
// rows for a closed dataset. Windows-1251.
TTextTable ObjectTable(TOracleDataSet& dataSet);

// Title (Windows-1251) on a line, then the table, then an empty line.
void PrintTable(std::ostream& out, const std::string& title, const TTextTable& table);

// The counts' texts as the panel shows them, without their leading blanks,
// separated by "  |  "; UTF-8.
std::string CountsLine(const std::vector<TCountLabel>& labels);

// The compilation errors (Windows-1251 lines) under the title "Ошибки
// компиляции:", tabs as they are; nothing when there are none.
void PrintErrorListing(std::ostream& out, const std::vector<std::string>& lines);

}  // namespace quillmark::cli

namespace quillmark {
class TMainDM;
}

namespace quillmark::cli {

// The "Инвалидные" page: the invalid objects' table, their count and the
// compilation errors.
void PrintInvalidObjects(std::ostream& out, TMainDM& dm);

}  // namespace quillmark::cli
