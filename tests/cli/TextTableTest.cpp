// Text tables: column widths from the data, in characters of the code page.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/CountsPanel.h"
#include "base/Cp1251.h"
#include "cli/ObjectListing.h"
#include "cli/TextTable.h"

namespace quillmark::cli {
namespace {

// Rows are stored in Windows-1251; each line is converted so it can be compared with UTF-8
// literals.
std::vector<std::string> Utf8Lines(const TTextTable& table) {
    std::vector<std::string> lines;
    for (const std::string& line : table.Lines()) {
        lines.push_back(Cp1251ToUtf8(line));
    }
    return lines;
}

// Widths count code-page bytes, so each Cyrillic letter is one character. Columns are separated by
// two blanks. For example, "БУХГАЛТЕРИЯ" has 11 letters, so the column is 11 wide, gets 11 dashes,
// and "Владелец" (8) is padded by 3 plus the 2-blank gap.
TEST(TextTableTest, ColumnsAreAsWideAsTheirWidestTextCyrillicCountingOnce) {
    TTextTable table({"Владелец"_cp, "Объект"_cp, "Статус"_cp});
    table.AddRow({"SCOTT", "EMP", "VALID"});
    table.AddRow({"БУХГАЛТЕРИЯ"_cp, "ПРОВОДКИ_2024"_cp, "INVALID"});
    EXPECT_EQ(Utf8Lines(table), (std::vector<std::string>{
                                    "Владелец     Объект         Статус",
                                    "-----------  -------------  -------",
                                    "SCOTT        EMP            VALID",
                                    "БУХГАЛТЕРИЯ  ПРОВОДКИ_2024  INVALID",
                                }));
}

// A table without rows still prints its header and dashes.
TEST(TextTableTest, EmptyTablesShortRowsAndTooLongRows) {
    TTextTable table({"A", "Длинный"_cp, "C"});
    EXPECT_EQ(Utf8Lines(table), (std::vector<std::string>{"A  Длинный  C", "-  -------  -"}));
    // Missing cells are empty; no line ends in blanks.
    table.AddRow({"x"});
    // The empty cells keep their widths: 1 + 2 + 7 + 2 = 12 blanks come before "z".
    table.AddRow({"", "", "z"});
    EXPECT_EQ(Utf8Lines(table),
              (std::vector<std::string>{"A  Длинный  C", "-  -------  -", "x", "            z"}));
    // A row with more cells than headers throws and is not added, so the count stays at 2.
    EXPECT_THROW(table.AddRow({"1", "2", "3", "4"}), std::invalid_argument);
    EXPECT_EQ(table.RowCount(), 2u);
}

// The labels are joined by "  |  ", and an empty list yields an empty line.
TEST(TextTableTest, CountsLineDropsTheLabelsLeadingBlanks) {
    EXPECT_EQ(CountsLine({CommandCountLabel(3), ObjectCountLabel(2), DependentCountLabel(0),
                          InvalidCountLabel(1)}),
              "Команд: 3  |  Изменяемые: 2  |  Зависимые: 0  |  Инвалидные: 1");
    EXPECT_EQ(CountsLine({}), "");
}

}  // namespace
}  // namespace quillmark::cli
