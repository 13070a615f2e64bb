// Query results as a plain text table: headings, underline and one line per
// row, columns padded to the widths measured while the rows were fetched.
#include <algorithm>
#include <string>
#include <vector>

#include "base/VlStrUtils.h"
#include "engine/ScriptText.h"
#include "engine/ScriptWords.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleError.h"

namespace quillmark {

namespace {

std::string WithoutFirstCharacter(const std::string& text) {
    return text.empty() ? text : text.substr(1);
}

}  // namespace

void TVlOracleScript::PrintDataSet(const TVlOracleCommand& command,
                                   const TCommandContext& context) {
    TOracleDataSet& dataSet = selectDataSet_;
    std::string heading;
    std::string underline;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TOracleField& field = dataSet.Field(i);
        std::string label = field.DisplayLabel();
        int width = std::max(field.Tag(), static_cast<int>(label.size()));
        if (context.ListingWidth < width) {
            width = std::max(context.ListingWidth, 0);
            label = label.substr(0, static_cast<std::size_t>(width));
        }
        if (field.DataType() != ftBlob) {
            field.SetDisplayWidth(width);
        }
        heading += ' ';
        heading += PadRight(label, static_cast<std::size_t>(width));
        underline += ' ';
        underline.append(static_cast<std::size_t>(std::max(field.DisplayWidth(), 0)), '-');
    }
    const TColor color = command.Kind < ckAnonymousBlock ? clNavy : clBlack;
    AddSmallBlankLine();
    if (Heading) {
        AddOutput(WithoutFirstCharacter(heading), color, {fsBold}, 10, true);
        AddOutput(TrimLeft(underline), color, {fsBold}, 10, true);
    }
    // Each value cut or padded to its column, one space between columns: a
    // row is a line of blanks with the values copied to their columns.
    std::vector<std::size_t> widths;
    std::size_t rowWidth = 0;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        widths.push_back(static_cast<std::size_t>(std::max(dataSet.Field(i).DisplayWidth(), 0)));
        rowWidth += (i > 0 ? 1 : 0) + widths.back();
    }
    std::string rowText;
    while (!dataSet.Eof()) {
        if (command.Kind == ckSelect && dataSet.RecNo() > MaxRowCount) {
            break;
        }
        if (!Wrap) {
            rowText.assign(rowWidth, ' ');
            std::size_t column = 0;
            for (std::size_t i = 0; i < widths.size(); ++i) {
                const std::string& text = dataSet.FieldText(static_cast<int>(i));
                text.copy(rowText.data() + column, std::min(text.size(), widths[i]));
                column += widths[i] + 1;
            }
            AddLine(rowText, color);
        } else {
            std::vector<std::string> pieces(static_cast<std::size_t>(dataSet.FieldCount()));
            std::size_t height = 1;
            for (int i = 0; i < dataSet.FieldCount(); ++i) {
                TOracleField& field = dataSet.Field(i);
                const int width = std::max(field.DisplayWidth(), 0);
                std::string& wrapped = pieces[static_cast<std::size_t>(i)];
                wrapped = WrapText(PadRight(dataSet.FieldText(i), static_cast<std::size_t>(width)),
                                   width);
                const std::size_t count = PieceCount(wrapped, "\t");
                field.SetTag(static_cast<int>(count));
                height = std::max(height, count);
            }
            for (std::size_t row = 1; row <= height; ++row) {
                std::string line;
                for (int i = 0; i < dataSet.FieldCount(); ++i) {
                    const TOracleField& field = dataSet.Field(i);
                    const auto width = static_cast<std::size_t>(std::max(field.DisplayWidth(), 0));
                    line += ' ';
                    if (static_cast<std::size_t>(field.Tag()) < row) {
                        line.append(width, ' ');
                    } else {
                        line += PadRight(ExtractWord(pieces[static_cast<std::size_t>(i)],
                                                     static_cast<int>(row), "\t"),
                                         width);
                    }
                }
                AddLine(WithoutFirstCharacter(line), color);
            }
        }
        dataSet.Next();
    }
}

void TVlOracleScript::PrintQuery(const TVlOracleCommand& command, const TCommandContext& context,
                                 const std::string& query,
                                 const std::vector<std::string>& parameters) {
    try {
        selectDataSet_.Variables().Clear();
        selectDataSet_.SetSQL(query);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            std::string name = ":";
            name += std::to_string(i + 1);
            selectDataSet_.Variables().Declare(name, vtString);
            selectDataSet_.Variables().Set(name, parameters[i]);
        }
        selectDataSet_.Close();
        selectDataSet_.Open();
        PrintDataSet(command, context);
        AddSmallBlankLine();
        selectDataSet_.Close();
    } catch (const EOracleError& error) {
        AddSmallBlankLine();
        AddLine(TrimRight(error.what()), clRed);
    }
}

}  // namespace quillmark
