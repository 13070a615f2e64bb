// The DDL statement that a trigger on the schema or the database fires for,
// as the event attribute functions tell it inside the trigger's body
// (ORA_SYSEVENT, ORA_DICT_OBJ_TYPE, ORA_DICT_OBJ_OWNER, ORA_DICT_OBJ_NAME).
#pragma once

#include <optional>
#include <string>

#include "oracle/OracleValue.h"

namespace quillmark::sandbox {

struct TDdlEvent {
    // CREATE, ALTER, DROP, TRUNCATE, RENAME, COMMENT, GRANT, REVOKE, ANALYZE.
    std::string SysEvent;
    // TABLE, VIEW, PACKAGE BODY, ...; empty when the statement names none.
    std::string ObjectType;
    std::string ObjectOwner;
    std::string ObjectName;
};

// The value of the event attribute function Name (upper case) while Event
// fires triggers (NULL outside a trigger's body: no event); none when Name
// is not such a function.
inline std::optional<TOracleValue> DdlEventAttribute(const TDdlEvent* event,
                                                     const std::string& name) {
    const std::string TDdlEvent::*field = nullptr;
    if (name == "ORA_SYSEVENT") {
        field = &TDdlEvent::SysEvent;
    } else if (name == "ORA_DICT_OBJ_TYPE") {
        field = &TDdlEvent::ObjectType;
    } else if (name == "ORA_DICT_OBJ_OWNER") {
        field = &TDdlEvent::ObjectOwner;
    } else if (name == "ORA_DICT_OBJ_NAME") {
        field = &TDdlEvent::ObjectName;
    } else {
        return std::nullopt;
    }
    if (event == nullptr || (event->*field).empty()) {
        return TOracleValue();
    }
    return TOracleValue(event->*field);
}

}  // namespace quillmark::sandbox
