#include "oracle/OracleQuery.h"

#include <stdexcept>

#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"

namespace quillmark {

TOracleQuery::~TOracleQuery() {
    BreakThread();
}

void TOracleQuery::Execute() {
    if (ThreadIsRunning()) {
        throw std::logic_error("The query's thread is running");
    }
    WaitForThread();
    if (!threaded_) {
        RunAndFetchFirst();
        return;
    }
    if (Session() == nullptr) {
        throw std::logic_error("The statement has no session");
    }
    if (!Session()->Connected()) {
        throw NotConnectedError();
    }
    threadError_ = nullptr;
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { RunOnThread(); });
}

void TOracleQuery::ExecuteAutonomous() {
    if (ThreadIsRunning()) {
        throw std::logic_error("The query's thread is running");
    }
    WaitForThread();
    hasRow_ = false;
    SetCurrentRow(nullptr);
    Run(true);
    FetchNext();
}

void TOracleQuery::Clear() {
    Close();
    SetSQLLines({});
    Variables().Clear();
}

void TOracleQuery::Close() {
    if (ThreadIsRunning()) {
        throw std::logic_error("The query's thread is running");
    }
    hasRow_ = false;
    row_.clear();
    TOracleStatement::Close();
}

void TOracleQuery::Next() {
    if (hasRow_) {
        FetchNext();
    }
}

void TOracleQuery::BreakThread() {
    if (ThreadIsRunning() && Session() != nullptr) {
        Session()->Break();
    }
    WaitForThread();
}

void TOracleQuery::WaitForThread() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TOracleQuery::RunAndFetchFirst() {
    hasRow_ = false;
    SetCurrentRow(nullptr);
    Run();
    FetchNext();
}

void TOracleQuery::FetchNext() {
    hasRow_ = false;
    SetCurrentRow(nullptr);
    hasRow_ = FetchRow(row_);
    SetCurrentRow(hasRow_ ? &row_ : nullptr);
}

void TOracleQuery::RunOnThread() {
    try {
        RunAndFetchFirst();
    } catch (...) {
        threadError_ = std::current_exception();
    }
    if (threadError_ && OnThreadError) {
        try {
            OnThreadError(*this, threadError_);
        } catch (...) {
            threadError_ = std::current_exception();
        }
    }
    running_.store(false, std::memory_order_release);
}

}  // namespace quillmark
