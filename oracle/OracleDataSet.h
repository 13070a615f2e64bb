// A statement object whose query rows are fetched and kept, for printing and
// for grids: it can be moved over, counted and refreshed.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "oracle/OracleStatement.h"

namespace quillmark {

class TOracleDataSet : public TOracleStatement {
public:
    using TOracleStatement::TOracleStatement;

    // Runs the query and fetches its first rows (all of them with
    // QueryAllRecords, else ReadAhead of them); the first record becomes the
    // current one; then AfterOpen is raised. Nothing happens when active. On
    // an error the dataset is left closed.
    void Open();
    void Close() override;
    // Runs the query again as Open does, then raises AfterRefresh. Raises
    // std::logic_error when the dataset is not active.
    void Refresh();
    bool Active() const { return active_; }
    void SetActive(bool active);

    // Rows fetched at a time when more are needed; at least 1 (25 at first).
    int ReadAhead() const { return readAhead_; }
    void SetReadAhead(int readAhead);
    // Whether Open and Refresh fetch every row (false at first).
    bool QueryAllRecords() const { return queryAllRecords_; }
    void SetQueryAllRecords(bool queryAll) { queryAllRecords_ = queryAll; }
    // Fetches the rows not fetched yet and gives their total; the current
    // record stays. Raises std::logic_error when the dataset is not active.
    int CountAllRecords();

    // Navigation as over a grid's records: Next on the last record fetches
    // more when there are more, else sets Eof and stays on that record.
    bool Eof() const { return eof_; }
    void First();
    void Next();
    // Records fetched so far.
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    // Number of the current record from 1; 0 when there are no records.
    int RecNo() const { return rows_.empty() ? 0 : static_cast<int>(current_) + 1; }
    // The text of field Index in the current record, as the field's AsText
    // gives it: a text value as it is held, the text of a number or date
    // made at the first call for that record and kept with it, so that
    // measuring and printing a record format its values once.
    const std::string& FieldText(int index);

    // Records fetched so far, read by number from 0 (grids): the text of
    // field Index of record Record as FieldText gives it, and whether it is
    // null. The current record stays. Raises std::out_of_range for a record
    // not fetched or a field the result lacks.
    std::string FieldTextAt(int record, int index);
    bool FieldIsNullAt(int record, int index);
    // Fetches the next ReadAhead records (AfterFetchRecord for each); false
    // when none came or the dataset is not active.
    bool FetchMore();
    // Whether no record is left to fetch (true when not active).
    bool AllFetched() const { return !active_ || fetchedAll_; }

    std::function<void(TOracleDataSet&)> AfterOpen;
    std::function<void(TOracleDataSet&)> AfterRefresh;
    // Raised after each record is fetched, with that record current (its
    // fields and RecNo read it); the current record is restored afterwards.
    std::function<void(TOracleDataSet&)> AfterFetchRecord;

private:
    void RunAndFetch();
    bool FetchOne();
    // Fetches up to ReadAhead rows; false when none came.
    bool FetchBatch();
    void MoveTo(std::size_t index);
    // Makes Record current for Read, then the former current record again.
    template <typename TRead>
    auto AtRecord(int record, TRead read);
    void ResetRows();

    std::deque<TOracleRow> rows_;
    // The texts of the numbers and dates of each record, FieldCount a
    // record beside Rows; empty until asked for.
    std::deque<std::string> texts_;
    // The text of a LOB field or of a field without a current record.
    std::string text_;
    std::size_t current_ = 0;
    bool eof_ = true;
    bool active_ = false;
    bool fetchedAll_ = false;
    int readAhead_ = 25;
    bool queryAllRecords_ = false;
};

}  // namespace quillmark
