#include "oracle/sandbox/catalog/CatalogSchema.h"

#include <array>

#include "base/AsciiText.h"

namespace quillmark::sandbox {

namespace {

constexpr std::string_view kSessionObjects = R"SQL(
CREATE TEMP TABLE "PLAN_TABLE" (
  "STATEMENT_ID" VARCHAR2(30), "PLAN_ID" NUMBER, "TIMESTAMP" DATE, "REMARKS" VARCHAR2(4000),
  "OPERATION" VARCHAR2(30), "OPTIONS" VARCHAR2(255), "OBJECT_NODE" VARCHAR2(128),
  "OBJECT_OWNER" VARCHAR2(128), "OBJECT_NAME" VARCHAR2(128), "OBJECT_ALIAS" VARCHAR2(261),
  "OBJECT_INSTANCE" INTEGER, "OBJECT_TYPE" VARCHAR2(30), "OPTIMIZER" VARCHAR2(255),
  "SEARCH_COLUMNS" NUMBER, "ID" INTEGER, "PARENT_ID" INTEGER, "DEPTH" INTEGER,
  "POSITION" INTEGER, "COST" INTEGER, "CARDINALITY" INTEGER, "BYTES" INTEGER,
  "OTHER_TAG" VARCHAR2(255), "OTHER" LONG TEXT, "CPU_COST" INTEGER, "IO_COST" INTEGER,
  "ACCESS_PREDICATES" VARCHAR2(4000), "FILTER_PREDICATES" VARCHAR2(4000),
  "QBLOCK_NAME" VARCHAR2(128));
CREATE TEMP TABLE "QM$PLAN_OUTPUT" ("PLAN_TABLE_OUTPUT" VARCHAR2(300));
)SQL";

}  // namespace

void CreateNewCatalog(TSqliteConnection& db) {
    db.Exec(NewCatalogSql());
}

void StampNewCatalog(TSqliteConnection& db, const std::string& now) {
    TSqliteStatement meta =
        db.Prepare("UPDATE main.qm_meta SET value = ?1 WHERE name = 'created' AND value = ''");
    meta.Bind(1, now);
    meta.Run();
    TSqliteStatement users = db.Prepare("UPDATE main.qm_users SET created = ?1 WHERE created = ''");
    users.Bind(1, now);
    users.Run();
}

void UpgradeCatalog(TSqliteConnection& db, int format) {
    if (format < 2) {
        db.Exec("ALTER TABLE main.qm_columns ADD COLUMN identity TEXT");
    }
    db.Exec("UPDATE main.qm_meta SET value = '" + std::to_string(kCatalogFormat) +
            "' WHERE name = 'format'");
}

void DropStoredDictionaryViews(TSqliteConnection& db) {
    std::vector<std::string> old;
    {
        TSqliteStatement views =
            db.Prepare("SELECT name FROM main.sqlite_master WHERE type = 'view'");
        while (views.Step()) {
            old.push_back(views.Text(0));
        }
    }
    std::string sql;
    for (const std::string& name : old) {
        sql += "DROP VIEW main." + std::string("\"") + name + "\";\n";
    }
    if (!sql.empty()) {
        db.Exec(sql);
    }
}

void CreateSessionObjects(TSqliteConnection& db) {
    db.Exec(kSessionObjects);
}

std::vector<TColumnDefinition> PlanTableColumns() {
    struct TColumn {
        std::string_view Name;
        std::string_view Type;
    };
    static constexpr TColumn kColumns[] = {
        {"STATEMENT_ID", "VARCHAR2(30)"},
        {"PLAN_ID", "NUMBER"},
        {"TIMESTAMP", "DATE"},
        {"REMARKS", "VARCHAR2(4000)"},
        {"OPERATION", "VARCHAR2(30)"},
        {"OPTIONS", "VARCHAR2(255)"},
        {"OBJECT_NODE", "VARCHAR2(128)"},
        {"OBJECT_OWNER", "VARCHAR2(128)"},
        {"OBJECT_NAME", "VARCHAR2(128)"},
        {"OBJECT_ALIAS", "VARCHAR2(261)"},
        {"OBJECT_INSTANCE", "INTEGER"},
        {"OBJECT_TYPE", "VARCHAR2(30)"},
        {"OPTIMIZER", "VARCHAR2(255)"},
        {"SEARCH_COLUMNS", "NUMBER"},
        {"ID", "INTEGER"},
        {"PARENT_ID", "INTEGER"},
        {"DEPTH", "INTEGER"},
        {"POSITION", "INTEGER"},
        {"COST", "INTEGER"},
        {"CARDINALITY", "INTEGER"},
        {"BYTES", "INTEGER"},
        {"OTHER_TAG", "VARCHAR2(255)"},
        {"OTHER", "LONG TEXT"},
        {"CPU_COST", "INTEGER"},
        {"IO_COST", "INTEGER"},
        {"ACCESS_PREDICATES", "VARCHAR2(4000)"},
        {"FILTER_PREDICATES", "VARCHAR2(4000)"},
        {"QBLOCK_NAME", "VARCHAR2(128)"},
    };
    std::vector<TColumnDefinition> columns;
    for (const TColumn& column : kColumns) {
        columns.push_back(TColumnDefinition{std::string(column.Name),
                                            FromSqliteType(column.Type).value_or(TOracleType{}),
                                            true, "", ""});
    }
    return columns;
}

}  // namespace quillmark::sandbox