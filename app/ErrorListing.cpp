#include "app/ErrorListing.h"

#include "base/AtomicFile.h"
#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "oracle/OracleQuery.h"

namespace quillmark {

namespace {

enum TErrorColumn : int {
    ecOwner = 0,
    ecName = 1,
    ecType = 2,
    ecSequence = 3,
    ecLine = 4,
    ecPosition = 5,
    ecText = 6,
};

}  // namespace

std::vector<std::string> ErrorListingLines(TOracleQuery& errors) {
    std::vector<std::string> lines;
    errors.Execute();
    while (!errors.Eof()) {
        if (errors.Field(ecSequence).AsInteger() == 1) {
            if (!lines.empty()) {
                lines.emplace_back();
            }
            lines.push_back("Объект: "_cp + errors.Field(ecType).AsText() + " " +
                            errors.Field(ecOwner).AsText() + "." + errors.Field(ecName).AsText());
            lines.push_back("Строка\tСтолбец\tОшибка"_cp);
            lines.push_back("------\t-------\t------");
        }
        const std::string prefix =
            errors.Field(ecLine).AsText() + "\t" + errors.Field(ecPosition).AsText() + "\t";
        const TStringList textLines = SplitLines(errors.Field(ecText).AsText());
        if (textLines.empty()) {
            lines.push_back(prefix);
        } else {
            lines.push_back(prefix + textLines.front());
            lines.insert(lines.end(), textLines.begin() + 1, textLines.end());
        }
        errors.Next();
    }
    errors.Close();
    return lines;
}

void SaveErrorListing(const std::string& fileName, const std::vector<std::string>& lines) {
    WriteFileAtomically(fileName, JoinLines(lines));
}

}  // namespace quillmark
