#include "oracle/OracleDataSet.h"

#include <stdexcept>
#include <string>
#include <variant>

namespace quillmark {

void TOracleDataSet::Open() {
    if (active_) {
        return;
    }
    RunAndFetch();
    active_ = true;
    if (AfterOpen) {
        AfterOpen(*this);
    }
}

void TOracleDataSet::Close() {
    ResetRows();
    active_ = false;
    TOracleStatement::Close();
}

void TOracleDataSet::Refresh() {
    if (!active_) {
        throw std::logic_error("The dataset is not open");
    }
    RunAndFetch();
    if (AfterRefresh) {
        AfterRefresh(*this);
    }
}

void TOracleDataSet::SetActive(bool active) {
    if (active) {
        Open();
    } else {
        Close();
    }
}

void TOracleDataSet::SetReadAhead(int readAhead) {
    if (readAhead < 1) {
        throw std::invalid_argument("ReadAhead must be 1 or more");
    }
    readAhead_ = readAhead;
}

int TOracleDataSet::CountAllRecords() {
    if (!active_) {
        throw std::logic_error("The dataset is not open");
    }
    while (FetchOne()) {
    }
    return RecordCount();
}

void TOracleDataSet::First() {
    MoveTo(0);
    eof_ = rows_.empty();
}

void TOracleDataSet::Next() {
    if (eof_) {
        return;
    }
    if (current_ + 1 < rows_.size() || FetchBatch()) {
        MoveTo(current_ + 1);
    } else {
        eof_ = true;
    }
}

const std::string& TOracleDataSet::FieldText(int index) {
    static const std::string kEmpty;
    const TOracleField& field = Field(index);
    const TOracleValue& value = field.Value();
    if (value.IsText()) {
        return std::get<std::string>(value.Data());
    }
    if (value.IsNull()) {
        return kEmpty;
    }
    if (field.IsLob() || value.IsLob() || current_ >= rows_.size()) {
        text_ = value.AsText();
        return text_;
    }
    // A number or a date: never an empty text once made.
    const std::size_t fields = static_cast<std::size_t>(FieldCount());
    std::string& text = texts_[current_ * fields + static_cast<std::size_t>(index)];
    if (text.empty()) {
        text = value.AsText();
    }
    return text;
}

template <typename TRead>
auto TOracleDataSet::AtRecord(int record, TRead read) {
    if (record < 0 || record >= RecordCount()) {
        throw std::out_of_range("No fetched record " + std::to_string(record));
    }
    const std::size_t current = current_;
    MoveTo(static_cast<std::size_t>(record));
    try {
        auto result = read();
        MoveTo(current);
        return result;
    } catch (...) {
        MoveTo(current);
        throw;
    }
}

std::string TOracleDataSet::FieldTextAt(int record, int index) {
    return AtRecord(record, [this, index] { return std::string(FieldText(index)); });
}

bool TOracleDataSet::FieldIsNullAt(int record, int index) {
    return AtRecord(record, [this, index] { return Field(index).Value().IsNull(); });
}

bool TOracleDataSet::FetchMore() {
    if (!active_) {
        return false;
    }
    return FetchBatch();
}

void TOracleDataSet::RunAndFetch() {
    try {
        ResetRows();
        Run();
        if (queryAllRecords_) {
            while (FetchOne()) {
            }
        } else {
            FetchBatch();
        }
        First();
    } catch (...) {
        Close();
        throw;
    }
}

bool TOracleDataSet::FetchOne() {
    if (fetchedAll_) {
        return false;
    }
    TOracleRow row;
    if (!FetchRow(row)) {
        fetchedAll_ = true;
        return false;
    }
    rows_.push_back(std::move(row));
    // Room for the record's texts (appended one by one: resizing would
    // measure the queue every record).
    for (int field = 0; field < FieldCount(); ++field) {
        texts_.emplace_back();
    }
    if (AfterFetchRecord) {
        const std::size_t current = current_;
        current_ = rows_.size() - 1;
        SetCurrentRow(&rows_.back());
        try {
            AfterFetchRecord(*this);
        } catch (...) {
            MoveTo(current);
            throw;
        }
        MoveTo(current);
    }
    return true;
}

bool TOracleDataSet::FetchBatch() {
    int fetched = 0;
    while (fetched < readAhead_ && FetchOne()) {
        ++fetched;
    }
    return fetched > 0;
}

void TOracleDataSet::MoveTo(std::size_t index) {
    current_ = index;
    SetCurrentRow(index < rows_.size() ? &rows_[index] : nullptr);
}

void TOracleDataSet::ResetRows() {
    SetCurrentRow(nullptr);
    rows_.clear();
    texts_.clear();
    current_ = 0;
    eof_ = true;
    fetchedAll_ = false;
}

}  // namespace quillmark
