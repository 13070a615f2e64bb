#include "bench/ScriptGenerator.h"

#include <vector>

#include "base/Cp1251.h"

namespace quillmark {

namespace {

constexpr std::string_view kSchemas[] = {"HR", "SALES", "APP_OWNER", "Billing", ""};
constexpr std::string_view kTables[] = {"EMPLOYEES", "DEPARTMENTS", "ORDERS",   "ORDER_ITEMS",
                                        "CUSTOMERS", "PRODUCTS",    "INVOICES", "PAYMENTS",
                                        "ACCOUNTS",  "ADDRESSES",   "Tariffs",  "audit_log"};
constexpr std::string_view kColumnTypes[] = {
    "NUMBER(10)",     "NUMBER(12,2)", "VARCHAR2(200)", "DATE",
    "VARCHAR2(4000)", "CHAR(1)",      "TIMESTAMP",     "CLOB"};
constexpr std::string_view kColumns[] = {"id",     "name",        "created_at", "amount",
                                         "status", "comment_txt", "owner_id",   "valid_from",
                                         "code",   "region_id"};

// Words and phrases of the comments, prompts and literals; converted once.
const std::vector<std::string>& CyrillicPhrases() {
    static const std::vector<std::string> phrases = {
        "Обновление справочника тарифов"_cp,
        "Сумма заказа с учётом скидки"_cp,
        "Клиент не найден"_cp,
        "Ошибка при расчёте начислений"_cp,
        "Установка пакета завершена"_cp,
        "ЖУРНАЛ ИЗМЕНЕНИЙ — ВЕРСИЯ 2"_cp,
        "Ёлка, щука, объём, съезд"_cp,
        "Дата последнего платежа"_cp,
    };
    return phrases;
}

}  // namespace

TScriptGenerator::TScriptGenerator(uint64_t seed) : state_(seed) {}

// SplitMix64: the same sequence on every platform and standard library.
uint64_t TScriptGenerator::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::size_t TScriptGenerator::Below(std::size_t bound) {
    return static_cast<std::size_t>(Next() % bound);
}

const std::string& TScriptGenerator::PickCyrillic() {
    const std::vector<std::string>& phrases = CyrillicPhrases();
    return phrases[Below(phrases.size())];
}

void TScriptGenerator::Line(std::string_view text) {
    out_ += text;
    out_ += eol_;
}

std::string TScriptGenerator::Schema() {
    const std::string_view schema = Pick(kSchemas);
    return schema.empty() ? std::string() : std::string(schema) + ".";
}

std::string TScriptGenerator::TableName() {
    return std::string(Pick(kTables)) + "_" + std::to_string(Below(500));
}

std::string TScriptGenerator::Identifier(std::string_view prefix) {
    return std::string(prefix) + std::to_string(++counter_);
}

void TScriptGenerator::AppendHeaderComment() {
    Line("/*");
    Line("  " + PickCyrillic());
    Line("  Change " + std::to_string(counter_) + ": this block hides lines that would end");
    Line("  a command outside a comment:");
    Line("/");
    Line("  select * from dual;");
    Line("  " + PickCyrillic() + ";");
    Line("*/");
    if (Chance(50)) {
        Line("/* one-line comment */ -- and a line comment");
    }
}

void TScriptGenerator::AppendSqlPlusCommands() {
    Line("SET SERVEROUTPUT ON SIZE 1000000");
    Line("set define off");
    Line("PROMPT " + PickCyrillic());
    Line("REM " + PickCyrillic());
    if (Chance(30)) {
        Line("WHENEVER SQLERROR EXIT FAILURE ROLLBACK;");
    }
    if (Chance(40)) {
        Line("spool deploy_" + std::to_string(counter_) + ".log");
    }
    if (Chance(40)) {
        Line("CONNECT app_owner/Secret" + std::to_string(Below(1000)) + "@orcl");
    }
    Line("@@install/" + Identifier("step_") + ".sql");
    if (Chance(30)) {
        Line("@" + Identifier("patch_") + ".sql");
    }
    Line("EXEC dbms_output.put_line('" + PickCyrillic() + "');");
    if (Chance(50)) {
        Line("execute " + Schema() + "pkg_util.refresh(" + std::to_string(Below(100)) + ")");
    }
    if (Chance(30)) {
        Line("DEFINE release = '" + std::to_string(Below(20)) + ".0'");
        Line("show errors");
        Line("pro done");
    }
    if (Chance(20)) {
        Line("SET");
        Line("   LINESIZE 200");
    }
    if (Chance(20)) {
        Line("SET TRANSACTION READ ONLY;");
    }
}

void TScriptGenerator::AppendCreateTable() {
    const std::string table = Schema() + TableName();
    Line("-- " + PickCyrillic());
    Line("create table " + table);
    Line("(");
    const std::size_t columns = 4 + Below(12);
    for (std::size_t i = 0; i < columns; ++i) {
        std::string column = "  " + std::string(Pick(kColumns)) + "_" + std::to_string(i) + " " +
                             std::string(Pick(kColumnTypes));
        if (i == 0) {
            column += " NOT NULL";
        }
        column += i + 1 < columns ? "," : "";
        if (Chance(30)) {
            column += "  -- " + PickCyrillic();
        }
        Line(column);
    }
    Line(")");
    Line("tablespace users;");
    Line("comment on table " + table + " is '" + PickCyrillic() + "';");
    if (Chance(50)) {
        Line("create index " + Identifier("ix_") + " on " + table + " (id_0)");
        Line("  tablespace indx;");
    }
}

void TScriptGenerator::AppendInserts() {
    const std::string table = Schema() + TableName();
    const std::size_t rows = 3 + Below(30);
    for (std::size_t i = 0; i < rows; ++i) {
        // Built by appends: GCC 12 warns falsely (-Wrestrict) on "(" + std::to_string(...).
        std::string values = "(";
        values += std::to_string(Below(100000));
        values += ", '" + PickCyrillic() + " -- not a comment', sysdate, ";
        values += std::to_string(Below(999)) + ".5)";
        if (Chance(50)) {
            Line("insert into " + table + " (id, name, created_at, amount) values " + values + ";");
        } else {
            Line("insert into " + table);
            Line("  (id, name, created_at, amount)");
            Line("values");
            Line("  " + values + ";");
        }
    }
    Line("commit;");
}

void TScriptGenerator::AppendDml() {
    const std::string table = Schema() + TableName();
    Line("update " + table);
    Line("   set status = 'A',");
    Line("       amount = amount * 1.1 /* " + PickCyrillic() + " */");
    Line(" where id in (select id");
    Line("                from " + Schema() + TableName());
    Line("               where status = 'N')  -- only new ones");
    Line(";");
    Line("DELETE FROM " + table + " WHERE created_at < add_months(sysdate, -36);");
    Line("select count(*)");
    Line("  from " + table);
    Line(" where name like '%" + PickCyrillic() + "%';");
    Line("merge into " + table + " t");
    Line("using (select 1 id from dual) s on (t.id = s.id)");
    Line("when matched then update set t.status = 'M';");
}

void TScriptGenerator::AppendPackageDeclaration(const std::string& name) {
    Line("CREATE OR REPLACE PACKAGE " + name + " AUTHID DEFINER IS");
    Line("  -- " + PickCyrillic());
    Line("  c_version CONSTANT VARCHAR2(10) := '1." + std::to_string(Below(50)) + "';");
    const std::size_t items = 10 + Below(40);
    for (std::size_t i = 0; i < items; ++i) {
        if (Chance(50)) {
            Line("  PROCEDURE proc_" + std::to_string(i) + "(p_id IN NUMBER, p_name IN VARCHAR2);");
        } else {
            Line("  FUNCTION func_" + std::to_string(i) + "(p_id IN NUMBER)");
            Line("    RETURN VARCHAR2;");
        }
    }
    Line("END;");
    Line("/");
}

void TScriptGenerator::AppendProcedureBody(std::string_view name) {
    Line("  PROCEDURE " + std::string(name) + "(p_id IN NUMBER, p_name IN VARCHAR2) IS");
    Line("    v_count  PLS_INTEGER := 0;");
    Line("    v_text   VARCHAR2(4000) := '" + PickCyrillic() + "';");
    Line("  BEGIN");
    Line("    /* " + PickCyrillic());
    Line("       a comment over lines, with a \"/\" line inside:");
    Line("/");
    Line("    */");
    Line("    SELECT COUNT(*)");
    Line("      INTO v_count");
    Line("      FROM " + Schema() + TableName());
    Line("     WHERE id = p_id;   -- " + PickCyrillic());
    Line("    IF v_count = 0 THEN");
    Line("      raise_application_error(-20001, '" + PickCyrillic() + ": ' || p_name);");
    Line("    END IF;");
    Line("    FOR r IN (SELECT id, name FROM " + TableName() + " WHERE name <> '--x') LOOP");
    Line("      v_text := v_text || r.name || ';';");
    Line("      dbms_output.put_line('/* not a comment */ ' || v_text);");
    Line("    END LOOP;");
    Line("");
    Line("    UPDATE " + TableName() + " SET status = 'P' WHERE id = p_id;");
    Line("  EXCEPTION");
    Line("    WHEN no_data_found THEN");
    Line("      NULL;");
    Line("  END " + std::string(name) + ";");
    Line("");
}

void TScriptGenerator::AppendPackageBody(const std::string& name, std::size_t procedures) {
    Line("create or replace package body " + name + " is");
    Line("");
    for (std::size_t i = 0; i < procedures; ++i) {
        AppendProcedureBody("proc_" + std::to_string(i));
    }
    Line("end;");
    Line("/");
}

void TScriptGenerator::AppendAnonymousBlock() {
    if (Chance(50)) {
        Line("DECLARE");
        Line("  v_id NUMBER;");
        Line("BEGIN");
    } else {
        Line("begin");
    }
    Line("  FOR i IN 1 .. 10 LOOP");
    Line("    INSERT INTO " + TableName() + " (id, name) VALUES (i, '" + PickCyrillic() + "');");
    Line("  END LOOP;");
    Line("  COMMIT;");
    Line("EXCEPTION");
    Line("  WHEN OTHERS THEN");
    Line("    ROLLBACK;");
    Line("    RAISE;");
    Line("END;");
    Line("/");
}

void TScriptGenerator::AppendTrigger() {
    const std::string table = Schema() + TableName();
    Line("CREATE OR REPLACE TRIGGER " + Schema() + Identifier("trg_biu_"));
    Line("  BEFORE INSERT OR UPDATE ON " + table);
    Line("  FOR EACH ROW");
    Line("BEGIN");
    Line("  :new.changed_at := SYSDATE;  -- " + PickCyrillic());
    Line("  IF :new.id IS NULL THEN");
    Line("    SELECT seq_main.NEXTVAL INTO :new.id FROM dual;");
    Line("  END IF;");
    Line("END;");
    Line("/");
    Line("show errors");
}

void TScriptGenerator::AppendFunction() {
    const std::string name = Schema() + Identifier("f_calc_");
    Line("create or replace function " + name + "(p_amount in number)");
    Line("  return number");
    Line("is");
    Line("  -- " + PickCyrillic());
    Line("begin");
    Line("  return round(p_amount * 1.2, 2);");
    Line("end;");
    Line("/");
    Line("CREATE OR REPLACE PROCEDURE " + Schema() + Identifier("p_load_") + " AS");
    Line("BEGIN");
    Line("  NULL;");
    Line("END;");
    Line("/");
    Line("CREATE OR REPLACE TYPE " + Schema() + Identifier("t_row_") + " AS OBJECT (");
    Line("  id   NUMBER,");
    Line("  name VARCHAR2(100)");
    Line(");");
    Line("/");
}

void TScriptGenerator::AppendViewAndSequence() {
    Line("CREATE OR REPLACE VIEW " + Schema() + Identifier("v_report_") + " AS");
    Line("SELECT o.id,");
    Line("       o.amount,");
    Line("       c.name AS customer_name  /* " + PickCyrillic() + " */");
    Line("  FROM " + TableName() + " o");
    Line("  JOIN " + TableName() + " c ON c.id = o.owner_id");
    Line(" WHERE o.status <> 'X';");
    Line("create sequence " + Schema() + Identifier("seq_") +
         " start with 1 increment by 1 nocache;");
    if (Chance(30)) {
        Line("CREATE MATERIALIZED VIEW " + Schema() + Identifier("mv_") +
             " REFRESH FAST ON DEMAND");
        Line("AS SELECT * FROM " + TableName() + ";");
    }
}

void TScriptGenerator::AppendDrops() {
    Line("DROP TABLE " + Schema() + TableName() + " CASCADE CONSTRAINTS;");
    Line("drop package " + Schema() + Identifier("pkg_old_") + ";");
    Line("DROP SEQUENCE " + Identifier("seq_old_") + ";");
    if (Chance(50)) {
        Line("DROP VIEW " + Schema() + Identifier("v_old_") + ";");
    }
    if (Chance(30)) {
        Line("drop trigger " + Identifier("trg_old_"));
        Line("/");
    }
}

void TScriptGenerator::AppendAlters() {
    Line("ALTER TABLE " + Schema() + TableName() + " ADD (note VARCHAR2(400));");
    Line("alter table " + TableName());
    Line("  modify (name varchar2(300) not null);");
    Line("ALTER PACKAGE " + Schema() + Identifier("pkg_") + " COMPILE BODY;");
    if (Chance(30)) {
        Line("alter session set nls_date_format = 'DD.MM.YYYY';");
    }
}

void TScriptGenerator::AppendBlankLines() {
    const std::size_t count = 1 + Below(4);
    for (std::size_t i = 0; i < count; ++i) {
        Line(Chance(20) ? "   \t" : "");
    }
}

std::string TScriptGenerator::MixedScript(std::size_t minBytes) {
    out_.clear();
    out_.reserve(minBytes + (1 << 16));
    while (out_.size() < minBytes) {
        eol_ = Chance(25) ? "\r\n" : "\n";
        switch (Below(16)) {
            case 0:
                AppendHeaderComment();
                break;
            case 1:
            case 2:
                AppendSqlPlusCommands();
                break;
            case 3:
                AppendCreateTable();
                break;
            case 4:
            case 5:
                AppendInserts();
                break;
            case 6:
                AppendDml();
                break;
            case 7:
            case 8: {
                const std::string name = Schema() + Identifier("PKG_");
                AppendPackageDeclaration(name);
                AppendBlankLines();
                AppendPackageBody(name, 5 + Below(40));
                break;
            }
            case 9:
                AppendAnonymousBlock();
                break;
            case 10:
                AppendTrigger();
                break;
            case 11:
                AppendFunction();
                break;
            case 12:
                AppendViewAndSequence();
                break;
            case 13:
                AppendDrops();
                break;
            case 14:
                AppendAlters();
                break;
            default:
                AppendBlankLines();
                break;
        }
        AppendBlankLines();
    }
    return std::move(out_);
}

std::string TScriptGenerator::HugePackageBody(std::size_t minBytes) {
    out_.clear();
    out_.reserve(minBytes + (1 << 16));
    eol_ = "\n";
    Line("-- " + PickCyrillic());
    Line("CREATE OR REPLACE PACKAGE BODY app_owner.huge_pkg IS");
    for (std::size_t i = 0; out_.size() < minBytes; ++i) {
        AppendProcedureBody("proc_" + std::to_string(i));
    }
    Line("END huge_pkg;");
    Line("/");
    return std::move(out_);
}

std::string TScriptGenerator::LongLine(std::size_t minBytes) {
    out_.clear();
    out_.reserve(minBytes + (1 << 10));
    out_ += "INSERT INTO app_owner.big_log (id, msg, note) ";
    for (std::size_t i = 0; out_.size() < minBytes; ++i) {
        if (i > 0) {
            out_ += " UNION ALL ";
        }
        out_ += "SELECT " + std::to_string(i) + ", '" + PickCyrillic() +
                " -- quoted, /* also quoted */', q'[x]' /* " + PickCyrillic() + " */ FROM dual";
        if (Chance(10)) {
            out_ += "\t\t    ";
        }
    }
    out_ += ";";
    return std::move(out_);
}

std::string TScriptGenerator::LongWordScript(TLongWordShape shape, std::size_t totalBytes) {
    const std::size_t wordBytes = totalBytes / 2;
    std::string text;
    text.reserve(totalBytes + 16);
    switch (shape) {
        case TLongWordShape::BlankLines:
            text.append(wordBytes, 'X');
            text.append(totalBytes - wordBytes, '\n');
            break;
        case TLongWordShape::EmptyFirstWord:
            text += ";";
            text.append(wordBytes, '\t');
            text += " X\n";
            for (std::size_t i = 0; i < (totalBytes - wordBytes) / 2; ++i) {
                text += "a\n";
            }
            break;
        case TLongWordShape::EmptySecondWord:
            text += "BEGIN ;";
            text.append(wordBytes, '\t');
            text += " X\n";
            for (std::size_t i = 0; i < (totalBytes - wordBytes) / 2; ++i) {
                text += "a\n";
            }
            break;
        case TLongWordShape::CreateLongName:
            text += "CREATE ";
            text.append(wordBytes, 'Q');
            text += "\n";
            for (std::size_t i = 0; i < (totalBytes - wordBytes) / 2; ++i) {
                text += "a\n";
            }
            break;
    }
    text += ";\n";
    return text;
}

}  // namespace quillmark
