// The bind variables of one statement: their buffers, bound by name, and the
// values the statement assigned to them, read back.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "oracle/OracleVariables.h"
#include "oracle/oci/OciConnection.h"
#include "oracle/oci/OciLob.h"
#include "oracle/oci/OciTypes.h"

namespace quillmark::oci {

// Bytes a string variable of a PL/SQL block can receive (a PL/SQL VARCHAR2
// holds 32767), and the least room a string variable of a SQL statement
// gets (the SQL VARCHAR2 limit; a larger buffer would be bound as LONG).
inline constexpr int kPlSqlStringBytes = 32767;
inline constexpr int kSqlStringBytes = 4000;

class TOciBinds {
public:
    // Buffers for those of Variables that Text names; the others are not
    // bound. PlSql gives string variables room for a PL/SQL string. Raises
    // std::invalid_argument for a value that cannot be bound. Variables must
    // stay in place until ReadBack; the buffers may outlive them (a query
    // keeps them as long as its statement).
    TOciBinds(std::shared_ptr<TOciConnection> connection, std::vector<TOracleVariable>& variables,
              std::string_view text, bool plSql);
    TOciBinds(const TOciBinds&) = delete;
    TOciBinds& operator=(const TOciBinds&) = delete;
    ~TOciBinds();

    // Binds the buffers to the prepared statement (under the connection's Lock).
    void Bind(void* statement);
    // Stores the values the buffers hold after the execution in the variables.
    void ReadBack();

private:
    struct TBuffer;
    void Prepare(TBuffer& buffer, bool plSql);

    std::shared_ptr<TOciConnection> connection_;
    std::vector<std::unique_ptr<TBuffer>> buffers_;
};

}  // namespace quillmark::oci
