#include "oracle/OracleStatement.h"

#include <algorithm>
#include <stdexcept>

#include "base/AsciiText.h"
#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"
#include "oracle/SqlText.h"

namespace quillmark {

namespace {

std::vector<std::string> SplitSqlLines(std::string_view text) {
    std::vector<std::string> lines;
    // The next CR and LF at or after I (npos: none); each is looked for
    // again only once passed, so that a text of one line is read once.
    std::size_t nextCr = text.find('\r');
    std::size_t nextLf = text.find('\n');
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (nextCr < i) {
            nextCr = text.find('\r', i);
        }
        if (nextLf < i) {
            nextLf = text.find('\n', i);
        }
        i = std::min(nextCr, nextLf);
        if (i == std::string_view::npos) {
            break;
        }
        const char c = text[i];
        lines.emplace_back(text.substr(begin, i - begin));
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        begin = i;
    }
    if (begin < text.size()) {
        lines.emplace_back(text.substr(begin));
    }
    return lines;
}

std::string JoinSqlLines(const std::vector<std::string>& lines, std::string_view separator) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + separator.size();
    }
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += lines[i];
    }
    return text;
}

}  // namespace

void TOracleStatement::SetSession(TOracleSession* session) {
    Close();
    session_ = session;
}

std::string TOracleStatement::SQL() const {
    return JoinSqlLines(sqlLines_, "\r\n");
}

void TOracleStatement::SetSQL(std::string_view text) {
    SetSQLLines(SplitSqlLines(text));
}

void TOracleStatement::SetSQLLines(std::vector<std::string> lines) {
    Close();
    sqlLines_ = std::move(lines);
}

void TOracleStatement::SetSQLLine(int index, std::string line) {
    Close();
    sqlLines_.at(static_cast<std::size_t>(index)) = std::move(line);
}

int TOracleStatement::FieldIndex(std::string_view name) const {
    for (const TOracleField& field : fields_) {
        if (ascii::SameText(field.Name(), name)) {
            return field.Index();
        }
    }
    return -1;
}

TOracleField& TOracleStatement::FieldByName(std::string_view name) {
    const int index = FieldIndex(name);
    if (index < 0) {
        throw std::out_of_range("Field " + std::string(name) + " not found");
    }
    return Field(index);
}

void TOracleStatement::Close() {
    currentRow_ = nullptr;
    fields_.clear();
    cursor_.reset();
}

void TOracleStatement::Run(bool autonomous) {
    if (session_ == nullptr) {
        throw std::logic_error("The statement has no session");
    }
    TOracleStatement::Close();
    functionCode_ = 0;
    rowsProcessed_ = 0;
    warningFlags_ = 0;
    errorLine_ = 0;
    errorPosition_ = 0;
    if (BeforeQuery) {
        BeforeQuery(*this);
    }
    std::string text = JoinSqlLines(sqlLines_, "\n");
    if (!variables_.Substitutions().empty()) {
        text = PasteSubstitutions(text, variables_.Substitutions());
    }
    std::vector<TOracleVariable> binds = variables_.Binds();
    try {
        cursor_ =
            autonomous ? session_->ExecuteAutonomous(text, binds) : session_->Execute(text, binds);
    } catch (const EOracleError& error) {
        errorLine_ = error.ErrorLine();
        errorPosition_ = error.ErrorPosition();
        throw;
    }
    for (const TOracleVariable& bind : binds) {
        variables_.Set(bind.Name, bind.Value);
    }
    functionCode_ = cursor_->FunctionCode();
    rowsProcessed_ = cursor_->RowsProcessed();
    warningFlags_ = cursor_->WarningFlags();
    const std::vector<TColumnInfo>& columns = cursor_->Columns();
    fields_.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        fields_.emplace_back(columns[i], static_cast<int>(i), &currentRow_);
    }
}

bool TOracleStatement::FetchRow(TOracleRow& row) {
    if (!cursor_) {
        return false;
    }
    row.clear();
    const bool fetched = cursor_->Fetch(row);
    rowsProcessed_ = cursor_->RowsProcessed();
    if (fetched && row.size() != fields_.size()) {
        throw std::logic_error("The driver fetched " + std::to_string(row.size()) + " values for " +
                               std::to_string(fields_.size()) + " columns");
    }
    return fetched;
}

}  // namespace quillmark
