// A statement object that runs any statement and reads a query's rows one
// at a time. It can run its statements on a thread of its own.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "oracle/OracleStatement.h"

namespace quillmark {

class TOracleQuery : public TOracleStatement {
public:
    using TOracleStatement::TOracleStatement;
    // Breaks a running thread and waits for it.
    ~TOracleQuery() override;

    // Runs the statement; a query's first row becomes the current row. When
    // Threaded, the checks that need no server call (a session, a connection,
    // no thread running) are made here and raise here; then the statement
    // runs on the query's thread and Execute returns at once.
    void Execute();
    // Runs the statement as an autonomous transaction, on the calling thread
    // whatever Threaded says: committed on its own, while the session's
    // transaction stays open and uncommitted (TOracleSession).
    void ExecuteAutonomous();
    // Removes the text and the variables, and closes.
    void Clear();
    // Raises std::logic_error while the thread runs, as do the setters of the
    // text, which close.
    void Close() override;

    // Whether there is no current row: before the first execution, after a
    // statement that is no query, and once Next has passed the last row.
    bool Eof() const { return !hasRow_; }
    // Fetches the next row; at Eof nothing happens.
    void Next();

    bool Threaded() const { return threaded_; }
    void SetThreaded(bool threaded) { threaded_ = threaded; }
    bool ThreadIsRunning() const { return running_.load(std::memory_order_acquire); }
    // Interrupts the statement running on the thread (Session()->Break()) and
    // returns when the thread is idle.
    void BreakThread();
    // Returns when the thread is idle.
    void WaitForThread();
    // Raised on the query's thread when a threaded execution fails.
    std::function<void(TOracleQuery&, std::exception_ptr)> OnThreadError;
    // The error of the last threaded execution (or of its OnThreadError
    // handler); null when it succeeded. Read it when the thread is idle.
    std::exception_ptr ThreadError() const { return threadError_; }

private:
    void RunAndFetchFirst();
    void FetchNext();
    void RunOnThread();

    TOracleRow row_;
    bool hasRow_ = false;
    bool threaded_ = false;
    std::atomic<bool> running_ = false;
    std::thread thread_;
    std::exception_ptr threadError_;
};

}  // namespace quillmark
