// The errors of the Oracle access layer. Every driver turns its database
// errors into EOracleError in one place, so callers catch one class.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmark {

// A database error: Oracle's message text ("ORA-00942: table or view does not
// exist") and its error number. When the server names the failing place in
// the statement, ErrorLine and ErrorPosition hold it (1-based; 0 when unknown).
class EOracleError : public std::runtime_error {
public:
    EOracleError(const std::string& message, int errorCode, int errorLine = 0,
                 int errorPosition = 0);

    int ErrorCode() const { return errorCode_; }
    int ErrorLine() const { return errorLine_; }
    int ErrorPosition() const { return errorPosition_; }

private:
    int errorCode_;
    int errorLine_;
    int errorPosition_;
};

// A statement object was asked for a variable it does not have.
// The message is "Variable " + name + " not declared", name as the caller gave it.
class EVariableNotDeclared : public std::runtime_error {
public:
    explicit EVariableNotDeclared(std::string_view name);
};

// ORA-03114, raised by every operation that needs a connection when the
// session is not logged on.
EOracleError NotConnectedError();

}  // namespace quillmark
