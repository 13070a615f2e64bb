// The object picker's queries and choice on the scripted session.
#include "app/ObjectPicker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "journal/JournalWriter.h"
#include "oracle/OracleError.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

// Records every error box as "title | text" after converting both parts from CP1251 to UTF-8, so
// the tests can compare against the UTF-8 literals in this file.
class RecordedBoxes : public TJournalMessages {
public:
    void ShowError(const std::string& title, const std::string& text) override {
        boxes.push_back(Cp1251ToUtf8(title) + " | " + Cp1251ToUtf8(text));
    }
    std::vector<std::string> boxes;
};

// The text has to match the picker's query exactly, including the " \n" breaks, because the
// scripted replies and ObjectQueries both find this statement by string equality. Bind :1 carries
// the schema and :2 the object type.
const std::string kObjectsSql =
    "SELECT object_name,object_type,created,last_ddl_time,status \nFROM dba_objects \n"
    "WHERE owner = :1 AND object_type = :2";

// The columns follow the order of the select list, and every scripted Row below gives its values
// in this same order.
const std::vector<TColumnInfo> kObjectColumns = {
    {"OBJECT_NAME", ftString, 128}, {"OBJECT_TYPE", ftString, 23}, {"CREATED", ftDate, 0},
    {"LAST_DDL_TIME", ftDate, 0},   {"STATUS", ftString, 7},
};

class ObjectPickerTest : public testing::Test {
protected:
    // The owner list is scripted unsorted (SYS, A_B, HR) and without SCOTT, so the tests can see
    // that the picker sorts the schemas and adds the user's own schema itself.
    ObjectPickerTest() {
        session_.LogOn();
        session_.On("SELECT DISTINCT owner FROM dba_objects")
            .Columns({{"OWNER", ftString, 30}})
            .Row({"SYS"})
            .Row({"A_B"})
            .Row({"HR"});
    }

    // The schema and type each object query was bound with.
    std::vector<std::pair<std::string, std::string>> ObjectQueries() const {
        // Only executions of kObjectsSql are kept, in the order they ran. The owner query and
        // every other statement are skipped, so each pair is one (schema, type) refill.
        std::vector<std::pair<std::string, std::string>> found;
        for (const TExecutedStatement& statement : session_.Executed()) {
            if (statement.Sql == kObjectsSql) {
                found.emplace_back(statement.Bind("1").AsText(), statement.Bind("2").AsText());
            }
        }
        return found;
    }

    TScriptedSession session_;
    RecordedBoxes boxes_;
};

// The own schema SCOTT is absent from the scripted owners, so Load inserts it and sorts the
// result: A_B, HR, SCOTT, SYS. Load also runs exactly one object query, for the own schema and the
// initial type.
TEST_F(ObjectPickerTest, AUserWithoutObjectsSeesTheOwnSchemaSelectedAndAnEmptyList) {
    // A reply with columns but no rows gives an empty object list.
    session_.On(kObjectsSql).Columns(kObjectColumns);
    TObjectPicker picker(&session_, "SCOTT", "TABLE", boxes_);
    picker.Load();
    EXPECT_EQ(picker.Schemas(), (std::vector<std::string>{"A_B", "HR", "SCOTT", "SYS"}));
    EXPECT_EQ(picker.Schema(), "SCOTT");
    EXPECT_TRUE(picker.Objects().empty());
    EXPECT_EQ(ObjectQueries(),
              (std::vector<std::pair<std::string, std::string>>{{"SCOTT", "TABLE"}}));

    // HR is already among the owners, so the second picker's list keeps three entries and does not
    // add HR again.
    TObjectPicker own(&session_, "HR", "TABLE", boxes_);
    own.Load();
    EXPECT_EQ(own.Schemas(), (std::vector<std::string>{"A_B", "HR", "SYS"})) << "not added twice";
}

// The three replies for the same SQL are used in the order given. The empty one answers Load, the
// two-row one answers SelectSysSchema and the last empty one answers SelectType. The expected
// query list shows that a schema button keeps the current type and a type change keeps the current
// schema.
TEST_F(ObjectPickerTest, SchemaButtonsAndTypeRefillTheListByExactOwner) {
    session_.On(kObjectsSql).Columns(kObjectColumns);
    session_.On(kObjectsSql)
        .Columns(kObjectColumns)
        .Row({"EMP", "TABLE", TOracleDate{2024, 1, 15, 10, 0, 0},
              TOracleDate{2024, 3, 1, 12, 30, 0}, "VALID"})
        .Row({"QM_LOG", "TABLE", TOracleDate{2025, 2, 1, 0, 0, 0}, TOracleDate{2025, 2, 2, 0, 0, 0},
              "INVALID"});
    session_.On(kObjectsSql).Columns(kObjectColumns);
    // With "VIEW,TABLE" the first type given, VIEW, is the initial one, so Load queries A_B with
    // VIEW.
    TObjectPicker picker(&session_, "A_B", "VIEW,TABLE", boxes_);
    picker.Load();
    picker.SelectSysSchema();
    ASSERT_EQ(picker.Objects().size(), 2u);
    const TPickerObject& emp = picker.Objects()[0];
    EXPECT_EQ(emp.Name, "EMP");
    EXPECT_EQ(emp.Type, "TABLE");
    // The dates are compared through TOracleValue::AsText, so the test does not fix any date
    // format of its own.
    EXPECT_EQ(emp.Created, TOracleValue(TOracleDate{2024, 1, 15, 10, 0, 0}).AsText());
    EXPECT_EQ(emp.LastDdlTime, TOracleValue(TOracleDate{2024, 3, 1, 12, 30, 0}).AsText());
    EXPECT_EQ(picker.Objects()[1].Status, "INVALID");
    picker.SelectType("TABLE");
    // The third reply has no rows, so an empty list proves that the two earlier rows were cleared
    // rather than kept.
    EXPECT_TRUE(picker.Objects().empty()) << "a refill empties the list first";
    picker.SelectOwnSchema();
    EXPECT_EQ(ObjectQueries(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"A_B", "VIEW"}, {"SYS", "VIEW"}, {"SYS", "TABLE"}, {"A_B", "TABLE"}}));
}

// Confirm returns the index in Objects() of the typed name, matched in upper case, so "emp" finds
// EMP at 1. An empty name returns -1 without a box. An unknown name, or one qualified with a
// schema, returns -1 and shows exactly one error box.
TEST_F(ObjectPickerTest, ConfirmFindsTheNameInUpperCaseOrRefusesIt) {
    session_.On(kObjectsSql)
        .Columns(kObjectColumns)
        .Row({"DEPT", "TABLE", TOracleDate{2024, 1, 15, 10, 0, 0},
              TOracleDate{2024, 1, 15, 10, 0, 0}, "VALID"})
        .Row({"EMP", "TABLE", TOracleDate{2024, 1, 15, 10, 0, 0},
              TOracleDate{2024, 1, 15, 10, 0, 0}, "VALID"});
    TObjectPicker picker(&session_, "SCOTT", "TABLE", boxes_);
    picker.Load();
    const struct {
        std::string name;
        int index;
        bool refused;
    } cases[] = {{"EMP", 1, false}, {"emp", 1, false},  {"Dept", 0, false},
                 {"", -1, false},   {"EMPX", -1, true}, {"scott.emp", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes are cleared for every case, so each case checks only the boxes it caused
        // itself.
        boxes_.boxes.clear();
        EXPECT_EQ(picker.Confirm(c.name), c.index);
        EXPECT_EQ(boxes_.boxes,
                  c.refused ? std::vector<std::string>{"Выбор объекта | Объект не существует"}
                            : std::vector<std::string>{});
    }
}

// The separate session makes the owner query fail with code 942. Load lets EOracleError reach the
// caller and leaves Schemas() empty, so the own schema is not added when the query fails.
TEST_F(ObjectPickerTest, AnOracleErrorReachesTheCaller) {
    TScriptedSession failing;
    failing.LogOn();
    failing.On("SELECT DISTINCT owner FROM dba_objects")
        .Error("ORA-00942: table or view does not exist", 942);
    TObjectPicker picker(&failing, "SCOTT", "TABLE", boxes_);
    EXPECT_THROW(picker.Load(), EOracleError);
    EXPECT_TRUE(picker.Schemas().empty());
}

// PickerTypes splits the comma list and sorts it, while PickerInitialType keeps the first entry in
// the given order, for example "TABLE,VIEW,INDEX" gives INDEX, TABLE, VIEW with TABLE selected.
// QualifiedObjectName drops the dot when the schema is empty.
TEST(PickerTypesTest, TypesAreSortedAndTheFirstGivenIsSelected) {
    const struct {
        std::string types;
        std::vector<std::string> sorted;
        std::string initial;
    } cases[] = {
        {"TABLE", {"TABLE"}, "TABLE"},
        {"VIEW,TABLE", {"TABLE", "VIEW"}, "VIEW"},
        {"TABLE,VIEW,INDEX", {"INDEX", "TABLE", "VIEW"}, "TABLE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PickerTypes(c.types), c.sorted) << c.types;
        EXPECT_EQ(PickerInitialType(c.types), c.initial) << c.types;
    }
    EXPECT_EQ(QualifiedObjectName("SCOTT", "EMP"), "SCOTT.EMP");
    EXPECT_EQ(QualifiedObjectName("", "EMP"), "EMP");
}

}  // namespace
}  // namespace quillmark
