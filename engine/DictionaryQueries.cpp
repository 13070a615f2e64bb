#include "engine/DictionaryQueries.h"

#include "base/Cp1251.h"

namespace quillmark::enginesql {

const std::string& DescribeQuery() {
    static const std::string query =
        "  SELECT c.column_name \"Столбец\",\r\n"
        "         DECODE (c.nullable, 'N', 'NOT NULL', '') \"NULL?\",\r\n"
        "         c.data_type || '(' || c.data_length || ')' \"Тип\",\r\n"
        "         (SELECT m.comments FROM dba_col_comments m\r\n"
        "           WHERE m.owner = c.owner AND m.table_name = c.table_name\r\n"
        "             AND m.column_name = c.column_name) \"Коментарий\"\r\n"
        "    FROM dba_tab_columns c\r\n"
        "   WHERE owner LIKE NVL (:1, '%') AND table_name LIKE :2\r\n"
        "ORDER BY column_id"_cp;
    return query;
}

const std::string& ErrorsQuery() {
    static const std::string query = "SELECT * FROM all_errors";
    return query;
}

const std::string& ParametersQuery() {
    static const std::string query =
        "  SELECT name \"Параметр\",\r\n"
        "         DECODE (type, 1, 'boolean', 2, 'string', 3, 'integer', 4, 'file',\r\n"
        "                 'unknown') \"Тип\", value \"Значение\"\r\n"
        "    FROM v$parameter\r\n"
        "   WHERE UPPER(name) LIKE :1\r\n"
        "ORDER BY 1"_cp;
    return query;
}

const std::string& SgaQuery() {
    static const std::string query =
        "  SELECT \"Название\", \"Значение\", \"Ед.изм.\"\r\n"
        "    FROM (SELECT 0 sort_key, 'Total System Global Area' \"Название\",\r\n"
        "                 SUM(value) \"Значение\", 'байт' \"Ед.изм.\"\r\n"
        "            FROM v$sga\r\n"
        "          UNION ALL\r\n"
        "          SELECT 1, name, value, 'байт' FROM v$sga)\r\n"
        "ORDER BY sort_key"_cp;
    return query;
}

const std::string& SourceQuery() {
    static const std::string query =
        "SELECT   line, text, owner, type    FROM dba_source   WHERE type LIKE NVL (:1, '%') AND "
        "        owner LIKE NVL (:2, '%') AND name = :3 ORDER BY 1";
    return query;
}

const std::string& SidQuery() {
    static const std::string query = "SELECT sid FROM sys.v_$mystat WHERE rownum < 2";
    return query;
}

const std::string& StatisticsQuery() {
    static const std::string query =
        "SELECT b.name, a.value  FROM v$sesstat a,       (SELECT statistic#, name          "
        "FROM v$statname         WHERE NAME IN                 ('recursive calls',          "
        "        'db block gets',                  'consistent gets',                  "
        "'physical reads',                  'redo size',                  'bytes sent via "
        "SQL*Net to client',                  'bytes received via SQL*Net from client',        "
        "          'SQL*Net roundtrips to/from client',                  'sorts (memory)',     "
        "             'sorts (disk)'                 )) b WHERE a.sid = :1 AND a.statistic# = "
        "b.statistic#";
    return query;
}

}  // namespace quillmark::enginesql
