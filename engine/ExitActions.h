// What EXIT, QUIT and WHENEVER SQLERROR | OSERROR ask for: the value the run
// ends with and what happens to the open transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// The transaction at the end of a run: as SET EXITCOMMIT says, committed,
// rolled back, or left alone.
enum class TTransactionEnd : uint8_t { ByExitCommit, Commit, Rollback, None };

struct TExitAction {
    // SUCCESS, FAILURE, WARNING, a whole number, :variable, SQL.SQLCODE or
    // SQL.OSCODE, upper case; SUCCESS when the command gives none.
    std::string Value = "SUCCESS";
    TTransactionEnd Transaction = TTransactionEnd::ByExitCommit;

    bool operator==(const TExitAction&) const = default;
};

// WHENEVER's action: EXIT (with its value) or CONTINUE (with its transaction
// word; CONTINUE alone does nothing).
struct TWheneverAction {
    bool Exit = false;
    TExitAction ExitAction;
    TTransactionEnd Transaction = TTransactionEnd::None;

    bool operator==(const TWheneverAction&) const = default;
};

// The words of «[SUCCESS | FAILURE | WARNING | n | :variable | SQL.SQLCODE |
// SQL.OSCODE] [COMMIT | ROLLBACK]» (upper case). Raises a message naming the
// accepted forms for anything else.
TExitAction ParseExitAction(const std::vector<std::string>& words);

// The words after «WHENEVER SQLERROR» or «WHENEVER OSERROR»: «EXIT ...» as
// above or «CONTINUE [COMMIT | ROLLBACK | NONE]».
TWheneverAction ParseWheneverAction(const std::vector<std::string>& words);

// The words of a text split at blanks (empty words dropped).
std::vector<std::string> SplitWords(std::string_view text);

// The exit status a process may report for an EXIT value: the value itself
// from 0 to 255, 1 for any other (so that no failure wraps round to 0).
int ProcessExitStatus(int64_t value);

}  // namespace quillmark
