/*
 * Tests how a parsed script command becomes a row of the command list and how a run then marks
 * that row. The group label follows the command's Kind: 1–999, 1000, 1001–1999 and 2000–2999 each
 * have their own label, and a kind outside these ranges has none. A row reads number, first line
 * from 1, label, caption and a schema warning. Marking after a run puts a status word in place of
 * the text after the last " : " and may turn the row red. Texts are compared in Windows-1251
 * through the _cp literal and the conversion helpers.
 */
#include <gtest/gtest.h>

#include "app/CommandListRow.h"
#include "app/CommandRows.h"
#include "base/Cp1251.h"
#include "engine/VlOracleScript.h"

namespace quillmark {
namespace {

TEST(CommandListRowTest, GroupLabelsFollowTheKindRanges) {
    EXPECT_EQ(CommandGroupLabel(1), "[ Команда SQLPlus ]"_cp);
    EXPECT_EQ(CommandGroupLabel(999), "[ Команда SQLPlus ]"_cp);
    EXPECT_EQ(CommandGroupLabel(1000), "[ Анонимный PL/SQL ]"_cp);
    EXPECT_EQ(CommandGroupLabel(1001), "[ Хранимый PL/SQL ]"_cp);
    EXPECT_EQ(CommandGroupLabel(1999), "[ Хранимый PL/SQL ]"_cp);
    EXPECT_EQ(CommandGroupLabel(2000), "[ SQL команда ]"_cp);
    EXPECT_EQ(CommandGroupLabel(2999), "[ SQL команда ]"_cp);
    // Kinds outside every range give an empty label.
    EXPECT_EQ(CommandGroupLabel(0), "");
    EXPECT_EQ(CommandGroupLabel(3000), "");
}

TEST(CommandListRowTest, RowsOfAScript) {
    TVlOracleScript script;
    script.SetLines({"set echo on", "", "create table hr.t (a number);", "drop view v;",
                     "begin null; end;", "/"});
    // The blank line and the closing "/" give no commands of their own, so six lines yield four
    // commands.
    ASSERT_EQ(script.Commands().Count(), 4u);
    EXPECT_EQ(CommandListRow(1, script.Commands().Items(0)),
              "1. ( 1 ) [ Команда SQLPlus ] SET ECHO ON : "_cp);
    EXPECT_EQ(CommandListRow(2, script.Commands().Items(1)),
              "2. ( 3 ) [ SQL команда ] CREATE TABLE HR.T (A NUMBER); : "_cp);
    EXPECT_EQ(CommandListRow(3, script.Commands().Items(2)),
              "3. ( 4 ) [ SQL команда ] DROP VIEW V; : Внимание! Отсутствует схема!"_cp);
    EXPECT_EQ(CommandListRow(4, script.Commands().Items(3)),
              "4. ( 5 ) [ Анонимный PL/SQL ] BEGIN NULL; END; : "_cp);
    EXPECT_TRUE(LacksSchema(script.Commands().Items(2)));
    EXPECT_FALSE(LacksSchema(script.Commands().Items(1)));
}

TEST(CommandListRowTest, UnknownKindKeepsBothBlanks) {
    TVlOracleCommand command;
    command.Kind = 0;
    command.StartLine = 0;
    command.Caption = "X";
    // With no label, the blanks on both sides of it remain, leaving two spaces between "( 1 )" and
    // the caption; StartLine 0 shows as 1.
    EXPECT_EQ(CommandListRow(7, command), "7. ( 1 )  X : ");
}

TEST(CommandListRowTest, MarksAfterARun) {
    const struct {
        const char* row;
        TColor color;
        TCommandStatus status;
        const char* marked;
        TColor markedColor;
    } cases[] = {
        {"1. ( 1 ) [ SQL команда ] DROP VIEW V; : ", clBlack, csOk,
         "1. ( 1 ) [ SQL команда ] DROP VIEW V; : Ок", clBlack},
        {"2. ( 2 ) [ SQL команда ] DROP TABLE T; : Внимание! Отсутствует схема!", clRed,
         csOracleError, "2. ( 2 ) [ SQL команда ] DROP TABLE T; : Ошибка", clRed},
        {"3. ( 3 ) [ Хранимый PL/SQL ] CREATE PROCEDURE P : ", clBlack, csCompiledWithErrors,
         "3. ( 3 ) [ Хранимый PL/SQL ] CREATE PROCEDURE P : Ошибка", clRed},
        // A command the run stopped before is neither a success nor an error.
        {"4. ( 4 ) [ SQL команда ] DROP VIEW W; : ", clBlack, csNotRun,
         "4. ( 4 ) [ SQL команда ] DROP VIEW W; : Не выполнена", clBlack},
        {"5. ( 5 ) [ SQL команда ] DROP TABLE T; : Внимание! Отсутствует схема!", clRed, csNotRun,
         "5. ( 5 ) [ SQL команда ] DROP TABLE T; : Не выполнена", clRed},
    };
    for (const auto& c : cases) {
        // Rows are held in Windows-1251, so the UTF-8 case text is converted in and the marked
        // text converted back before comparing.
        TCommandRow row{Utf8ToCp1251(c.row), c.color};
        MarkCommandRow(row, c.status);
        EXPECT_EQ(Cp1251ToUtf8(row.Text), c.marked);
        EXPECT_EQ(row.Color, c.markedColor) << c.row;
    }
}

}  // namespace
}  // namespace quillmark
