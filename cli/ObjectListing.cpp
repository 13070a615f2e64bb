#include "cli/ObjectListing.h"

#include "app/MainDM.h"
#include "base/Cp1251.h"
#include "cli/TerminalText.h"
#include "oracle/OracleDataSet.h"

namespace quillmark::cli {

namespace {

constexpr const char* kFieldNames[] = {"OWNER",   "OBJECT_NAME",   "OBJECT_TYPE",
                                       "CREATED", "LAST_DDL_TIME", "STATUS"};

}  // namespace

TTextTable ObjectTable(TOracleDataSet& dataSet) {
    TTextTable table(
        {"Владелец"_cp, "Объект"_cp, "Тип"_cp, "Создан"_cp, "Изменён"_cp, "Статус"_cp});
    if (!dataSet.Active()) {
        return table;
    }
    std::vector<TOracleField*> fields;
    for (const char* name : kFieldNames) {
        fields.push_back(&dataSet.FieldByName(name));
    }
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        std::vector<std::string> cells;
        for (const TOracleField* field : fields) {
            cells.push_back(field->IsNull() ? std::string() : field->AsText());
        }
        table.AddRow(std::move(cells));
    }
    dataSet.First();
    return table;
}

void PrintTable(std::ostream& out, const std::string& title, const TTextTable& table) {
    out << TerminalText(title) << '\n';
    for (const std::string& line : table.Lines()) {
        out << TerminalText(line) << '\n';
    }
    out << '\n';
}

std::string CountsLine(const std::vector<TCountLabel>& labels) {
    std::string line;
    for (const TCountLabel& label : labels) {
        if (!line.empty()) {
            line += "  |  ";
        }
        const std::size_t start = label.Text.find_first_not_of(' ');
        line += start == std::string::npos ? std::string() : TerminalText(label.Text.substr(start));
    }
    return line;
}

void PrintErrorListing(std::ostream& out, const std::vector<std::string>& lines) {
    if (lines.empty()) {
        return;
    }
    out << TerminalText("Ошибки компиляции:"_cp) << '\n';
    for (const std::string& line : lines) {
        out << TerminalText(line) << '\n';
    }
    out << '\n';
}

}  // namespace quillmark::cli

namespace quillmark::cli {

void PrintInvalidObjects(std::ostream& out, TMainDM& dm) {
    PrintTable(out, "Инвалидные объекты:"_cp, ObjectTable(dm.odsInvalid()));
    out << CountsLine({dm.Counts().InvalidCount}) << '\n';
    PrintErrorListing(out, dm.ErrorLines());
    out.flush();
}

}  // namespace quillmark::cli
