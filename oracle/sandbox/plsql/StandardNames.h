// Names PL/SQL knows without a declaration in the unit or an object in the
// schema: what package STANDARD declares (functions, exceptions, types,
// constants), the packages and types Oracle supplies, Oracle's own schemas and
// the data dictionary.
#pragma once

#include <string_view>

namespace quillmark::sandbox::plsql {

class TStandardNames {
public:
    // A function, exception, constant or type of STANDARD, DBMS_STANDARD or the
    // SQL functions PL/SQL accepts (NVL, TO_CHAR, NO_DATA_FOUND, SQLCODE,
    // INSERTING, SELF, ...).
    static bool IsStandard(std::string_view upperName);
    // A name of the families of such functions (TO_*, REGEXP_*, NLS_*, SYS_*,
    // JSON_*, XML*, ORA_*): a schema object of the same name comes first.
    static bool IsStandardFamily(std::string_view upperName);
    // A built-in data type (NUMBER, VARCHAR2, "TIMESTAMP WITH TIME ZONE", SYS_REFCURSOR, ...).
    static bool IsBuiltinType(std::string_view upperName);
    // A package or type Oracle supplies (DBMS_OUTPUT, UTL_FILE, HTP, XMLTYPE, APEX_UTIL, ...).
    static bool IsSuppliedPackage(std::string_view upperName);
    // A schema of Oracle's own (SYS, SYSTEM, PUBLIC, CTXSYS, ...).
    static bool IsSystemSchema(std::string_view upperName);
    // An object every database has: DUAL, PLAN_TABLE, the data dictionary
    // views (USER_OBJECTS, DBA_SOURCE, V$SESSION, ...).
    static bool IsDictionaryObject(std::string_view upperName);
};

}  // namespace quillmark::sandbox::plsql
