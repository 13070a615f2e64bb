#include "oracle/sandbox/plsql/StandardNames.h"

#include <string>
#include <unordered_set>

namespace quillmark::sandbox::plsql {

namespace {

using TNameSet = std::unordered_set<std::string_view>;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

const TNameSet& StandardSet() {
    static const TNameSet kNames = {
        // Exceptions of STANDARD.
        "ACCESS_INTO_NULL",
        "CASE_NOT_FOUND",
        "COLLECTION_IS_NULL",
        "CURSOR_ALREADY_OPEN",
        "DUP_VAL_ON_INDEX",
        "INVALID_CURSOR",
        "INVALID_NUMBER",
        "LOGIN_DENIED",
        "NO_DATA_FOUND",
        "NO_DATA_NEEDED",
        "NOT_LOGGED_ON",
        "PROGRAM_ERROR",
        "ROWTYPE_MISMATCH",
        "SELF_IS_NULL",
        "STORAGE_ERROR",
        "SUBSCRIPT_BEYOND_COUNT",
        "SUBSCRIPT_OUTSIDE_LIMIT",
        "SYS_INVALID_ROWID",
        "TIMEOUT_ON_RESOURCE",
        "TOO_MANY_ROWS",
        "VALUE_ERROR",
        "ZERO_DIVIDE",
        "OTHERS",
        // Error and trigger functions, DBMS_STANDARD.
        "SQLCODE",
        "SQLERRM",
        "RAISE_APPLICATION_ERROR",
        "INSERTING",
        "UPDATING",
        "DELETING",
        "SYSEVENT",
        "DICTIONARY_OBJ_TYPE",
        "DICTIONARY_OBJ_OWNER",
        "DICTIONARY_OBJ_NAME",
        "DATABASE_NAME",
        "INSTANCE_NUM",
        "LOGIN_USER",
        "IS_SERVERERROR",
        "SERVER_ERROR",
        "DES_ENCRYPTED_PASSWORD",
        "IS_ALTER_COLUMN",
        "IS_DROP_COLUMN",
        "GRANTEE",
        "REVOKEE",
        "PRIVILEGE_LIST",
        "WITH_GRANT_OPTION",
        "DICTIONARY_OBJ_OWNER_LIST",
        "DICTIONARY_OBJ_NAME_LIST",
        "IS_CREATING_NESTED_TABLE",
        "CLIENT_IP_ADDRESS",
        "SQL_TXT",
        "SERVER_ERROR_MSG",
        "SERVER_ERROR_DEPTH",
        "SERVER_ERROR_NUM_PARAMS",
        "SERVER_ERROR_PARAM",
        "PARTITION_POS",
        "SELF",
        "SQL",
        // Values without arguments.
        "SYSDATE",
        "SYSTIMESTAMP",
        "CURRENT_DATE",
        "CURRENT_TIMESTAMP",
        "LOCALTIMESTAMP",
        "SESSIONTIMEZONE",
        "DBTIMEZONE",
        "USER",
        "UID",
        "ROWNUM",
        "LEVEL",
        "ROWID",
        // Numeric functions.
        "ABS",
        "ACOS",
        "ASIN",
        "ATAN",
        "ATAN2",
        "BITAND",
        "CEIL",
        "COS",
        "COSH",
        "EXP",
        "FLOOR",
        "LN",
        "LOG",
        "MOD",
        "NANVL",
        "POWER",
        "REMAINDER",
        "ROUND",
        "SIGN",
        "SIN",
        "SINH",
        "SQRT",
        "TAN",
        "TANH",
        "TRUNC",
        "WIDTH_BUCKET",
        // Character functions.
        "ASCII",
        "ASCIISTR",
        "CHR",
        "COMPOSE",
        "CONCAT",
        "CONVERT",
        "DECOMPOSE",
        "DUMP",
        "INITCAP",
        "INSTR",
        "INSTRB",
        "INSTRC",
        "INSTR2",
        "INSTR4",
        "LENGTH",
        "LENGTHB",
        "LENGTHC",
        "LENGTH2",
        "LENGTH4",
        "LOWER",
        "LPAD",
        "LTRIM",
        "NCHR",
        "REPLACE",
        "RPAD",
        "RTRIM",
        "SOUNDEX",
        "SUBSTR",
        "SUBSTRB",
        "SUBSTRC",
        "SUBSTR2",
        "SUBSTR4",
        "TRANSLATE",
        "TRIM",
        "UNISTR",
        "UPPER",
        "VSIZE",
        "REVERSE",
        // Date and interval functions.
        "ADD_MONTHS",
        "EXTRACT",
        "FROM_TZ",
        "LAST_DAY",
        "MONTHS_BETWEEN",
        "NEW_TIME",
        "NEXT_DAY",
        "NUMTODSINTERVAL",
        "NUMTOYMINTERVAL",
        "TZ_OFFSET",
        "ORA_DST_AFFECTED",
        // Conversion functions.
        "BIN_TO_NUM",
        "CAST",
        "CHARTOROWID",
        "HEXTORAW",
        "RAWTOHEX",
        "RAWTONHEX",
        "ROWIDTOCHAR",
        "ROWIDTONCHAR",
        "TREAT",
        "VALIDATE_CONVERSION",
        // Comparison and NULL functions.
        "COALESCE",
        "DECODE",
        "GREATEST",
        "LEAST",
        "LNNVL",
        "NULLIF",
        "NVL",
        "NVL2",
        // Objects, LOBs, collections.
        "BFILENAME",
        "CARDINALITY",
        "DEREF",
        "EMPTY_BLOB",
        "EMPTY_CLOB",
        "MAKE_REF",
        "REF",
        "REFTOHEX",
        "SET",
        "VALUE",
        "COLLECT",
        "POWERMULTISET",
        "POWERMULTISET_BY_CARDINALITY",
        // Environment and hashing.
        "USERENV",
        "ORA_HASH",
        "STANDARD_HASH",
        "ORA_INVOKING_USER",
        "ORA_INVOKING_USERID",
        "NLSSORT",
        // Aggregates and analytic functions (met in SQL written into PL/SQL).
        "AVG",
        "COUNT",
        "MAX",
        "MIN",
        "SUM",
        "STDDEV",
        "VARIANCE",
        "MEDIAN",
        "LISTAGG",
        "ROW_NUMBER",
        "RANK",
        "DENSE_RANK",
        "LAG",
        "LEAD",
        "FIRST_VALUE",
        "LAST_VALUE",
        "NTH_VALUE",
        "NTILE",
        "PERCENT_RANK",
        "CUME_DIST",
        "RATIO_TO_REPORT",
        "GROUPING",
        "GROUPING_ID",
        "GROUP_ID",
        "CORR",
        "COVAR_POP",
        "COVAR_SAMP",
        "STDDEV_POP",
        "STDDEV_SAMP",
        "VAR_POP",
        "VAR_SAMP",
        "PERCENTILE_CONT",
        "PERCENTILE_DISC",
        "APPROX_COUNT_DISTINCT",
        "SYS_CONNECT_BY_PATH",
        "CONNECT_BY_ROOT",
        "CONNECT_BY_ISLEAF",
        "CONNECT_BY_ISCYCLE",
    };
    return kNames;
}

const TNameSet& TypeSet() {
    static const TNameSet kTypes = {
        "NUMBER",
        "INTEGER",
        "INT",
        "SMALLINT",
        "DECIMAL",
        "DEC",
        "NUMERIC",
        "FLOAT",
        "REAL",
        "DOUBLE PRECISION",
        "BINARY_INTEGER",
        "PLS_INTEGER",
        "NATURAL",
        "NATURALN",
        "POSITIVE",
        "POSITIVEN",
        "SIGNTYPE",
        "SIMPLE_INTEGER",
        "SIMPLE_FLOAT",
        "SIMPLE_DOUBLE",
        "BINARY_FLOAT",
        "BINARY_DOUBLE",
        "VARCHAR2",
        "VARCHAR",
        "CHAR",
        "CHARACTER",
        "NCHAR",
        "NVARCHAR2",
        "STRING",
        "LONG",
        "RAW",
        "LONG RAW",
        "ROWID",
        "UROWID",
        "MLSLABEL",
        "CLOB",
        "NCLOB",
        "BLOB",
        "BFILE",
        "DATE",
        "TIMESTAMP",
        "TIMESTAMP WITH TIME ZONE",
        "TIMESTAMP WITH LOCAL TIME ZONE",
        "INTERVAL YEAR TO MONTH",
        "INTERVAL DAY TO SECOND",
        "TIME",
        "BOOLEAN",
        "SYS_REFCURSOR",
        "REF CURSOR",
        "CHARACTER VARYING",
        "CHAR VARYING",
        "NCHAR VARYING",
        "NATIONAL CHAR",
        "NATIONAL CHARACTER",
        "NATIONAL CHAR VARYING",
        "NATIONAL CHARACTER VARYING",
        "DSINTERVAL_UNCONSTRAINED",
        "YMINTERVAL_UNCONSTRAINED",
        "TIMESTAMP_UNCONSTRAINED",
        "TIMESTAMP_TZ_UNCONSTRAINED",
        "TIMESTAMP_LTZ_UNCONSTRAINED",
        "TIME_UNCONSTRAINED",
        "TIME_TZ_UNCONSTRAINED",
        "XMLTYPE",
        "ANYDATA",
        "ANYTYPE",
        "ANYDATASET",
        "URITYPE",
        "HTTPURITYPE",
        "DBURITYPE",
        "XDBURITYPE",
        "JSON",
        "JSON_OBJECT_T",
        "JSON_ARRAY_T",
        "JSON_ELEMENT_T",
        "JSON_SCALAR_T",
        "JSON_KEY_LIST",
        "DBMSOUTPUT_LINESARRAY",
        "SDO_GEOMETRY",
        "DBMS_ID",
        "DBMS_QUOTED_ID",
        "ORA_MINING_VARCHAR2_NT",
        "ORA_MINING_NUMBER_NT",
        "KU$_DDLS",
    };
    return kTypes;
}

}  // namespace

bool TStandardNames::IsStandard(std::string_view upperName) {
    return StandardSet().count(upperName) > 0 || TypeSet().count(upperName) > 0;
}

bool TStandardNames::IsStandardFamily(std::string_view upperName) {
    // Families of functions: TO_CHAR, REGEXP_LIKE, NLS_UPPER, SYS_CONTEXT,
    // JSON_VALUE, XMLELEMENT, ORA_SYSEVENT, BINARY_DOUBLE_NAN, ...
    for (std::string_view prefix : {"TO_", "REGEXP_", "NLS_", "SYS_", "JSON_", "XML", "ORA_",
                                    "BINARY_FLOAT_", "BINARY_DOUBLE_", "ODCI"}) {
        if (StartsWith(upperName, prefix)) {
            return true;
        }
    }
    return false;
}

bool TStandardNames::IsBuiltinType(std::string_view upperName) {
    return TypeSet().count(upperName) > 0 || StartsWith(upperName, "ODCI");
}

bool TStandardNames::IsSuppliedPackage(std::string_view upperName) {
    static const TNameSet kPackages = {"STANDARD",    "HTP",     "HTF",       "OWA",
                                       "WPG_DOCLOAD", "XMLDOM",  "XMLPARSER", "XSLPROCESSOR",
                                       "XMLTYPE",     "ANYDATA", "ANYTYPE"};
    if (kPackages.count(upperName) > 0) {
        return true;
    }
    for (std::string_view prefix : {"DBMS_", "UTL_", "OWA_", "APEX_", "CTX_", "SDO_", "XDB_"}) {
        if (StartsWith(upperName, prefix)) {
            return true;
        }
    }
    return false;
}

bool TStandardNames::IsSystemSchema(std::string_view upperName) {
    static const TNameSet kSchemas = {"SYS",
                                      "SYSTEM",
                                      "PUBLIC",
                                      "CTXSYS",
                                      "MDSYS",
                                      "XDB",
                                      "ORDSYS",
                                      "OUTLN",
                                      "DBSNMP",
                                      "WMSYS",
                                      "LBACSYS",
                                      "DVSYS",
                                      "OLAPSYS",
                                      "AUDSYS",
                                      "OJVMSYS",
                                      "ORDDATA",
                                      "GSMADMIN_INTERNAL",
                                      "APPQOSSYS",
                                      "SYSMAN",
                                      "EXFSYS"};
    return kSchemas.count(upperName) > 0 || StartsWith(upperName, "APEX_") ||
           StartsWith(upperName, "FLOWS_");
}

bool TStandardNames::IsDictionaryObject(std::string_view upperName) {
    static const TNameSet kObjects = {"DUAL",
                                      "PLAN_TABLE",
                                      "DICTIONARY",
                                      "DICT",
                                      "TAB",
                                      "COLS",
                                      "IND",
                                      "OBJ",
                                      "SEQ",
                                      "SYN",
                                      "CAT",
                                      "SESSION_ROLES",
                                      "SESSION_PRIVS",
                                      "ROLE_SYS_PRIVS",
                                      "ROLE_TAB_PRIVS",
                                      "ROLE_ROLE_PRIVS",
                                      "GLOBAL_NAME",
                                      "DATABASE_PROPERTIES",
                                      "PRODUCT_COMPONENT_VERSION",
                                      "NLS_SESSION_PARAMETERS",
                                      "NLS_DATABASE_PARAMETERS",
                                      "NLS_INSTANCE_PARAMETERS",
                                      "TABLE_PRIVILEGES",
                                      "COLUMN_PRIVILEGES",
                                      "RESOURCE_COST",
                                      "DBA_2PC_PENDING"};
    if (kObjects.count(upperName) > 0) {
        return true;
    }
    for (std::string_view prefix :
         {"USER_", "ALL_", "DBA_", "CDB_", "V$", "GV$", "V_$", "GV_$", "X$"}) {
        if (StartsWith(upperName, prefix)) {
            return true;
        }
    }
    return false;
}

}  // namespace quillmark::sandbox::plsql
