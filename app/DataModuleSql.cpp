#include "app/DataModuleSql.h"

namespace quillmark::dmsql {

const std::vector<std::string>& ChangedObjects() {
    static const std::vector<std::string> lines = {
        "  SELECT owner, object_name, object_type, created, last_ddl_time, status  ",
        "    FROM dba_objects ",
        "   WHERE owner IN (:owner) AND object_name IN (:object_name)",
        "ORDER BY 1, 2",
    };
    return lines;
}

const std::vector<std::string>& DependentObjects() {
    static const std::vector<std::string> lines = {
        "  SELECT owner, object_name, object_type, created, last_ddl_time, status   ",
        "    FROM dba_objects ",
        "   WHERE object_id IN",
        "         (      ",
        "               SELECT DISTINCT d_obj#",
        "                 FROM sys.dependency$",
        "           START WITH p_obj# IN ",
        "                      (",
        "                        SELECT object_id ",
        "                          FROM dba_objects ",
        "                         WHERE owner IN (:owner) AND object_name IN (:object_name)",
        "                      )",
        "           CONNECT BY PRIOR d_obj#=p_obj#",
        "         )",
        "ORDER BY 1, 2, 3",
    };
    return lines;
}

const std::vector<std::string>& InvalidObjects() {
    static const std::vector<std::string> lines = {
        "  SELECT owner, object_name, object_type, created, last_ddl_time, status ",
        "    FROM dba_objects",
        "   WHERE status = 'INVALID'",
        "ORDER BY 1, 2, 3",
    };
    return lines;
}

const std::vector<std::string>& Errors() {
    static const std::vector<std::string> lines = {
        "SELECT *",
        "FROM dba_errors ",
        "ORDER BY 1,2,3,4",
    };
    return lines;
}

}  // namespace quillmark::dmsql
