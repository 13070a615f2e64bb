// The row a trigger on a table or view fires for, as its body sees it:
// :NEW and :OLD (under the names REFERENCING gives them), and the event
// that INSERTING, UPDATING and DELETING tell. A statement trigger has the
// event and no columns.
#pragma once

#include <string>
#include <vector>

#include "oracle/OracleValue.h"

namespace quillmark::sandbox {

struct TTriggerRow {
    // INSERT, UPDATE or DELETE.
    std::string Event;
    // The columns of the table or view, in order; Old and New go with them.
    std::vector<std::string> Columns;
    std::vector<TOracleValue> Old;
    std::vector<TOracleValue> New;
    // Which New values the body assigned.
    std::vector<bool> Assigned;
    // A BEFORE ROW or INSTEAD OF trigger may assign :NEW.
    bool NewWritable = false;
    // The columns an UPDATE sets (UPDATING('column')).
    std::vector<std::string> SetColumns;
};

}  // namespace quillmark::sandbox
