#include <gtest/gtest.h>

#include "app/CommandListRow.h"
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
    EXPECT_EQ(CommandGroupLabel(0), "");
    EXPECT_EQ(CommandGroupLabel(3000), "");
}

TEST(CommandListRowTest, RowsOfAScript) {
    TVlOracleScript script;
    script.SetLines({"set echo on", "", "create table hr.t (a number);", "drop view v;",
                     "begin null; end;", "/"});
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
    EXPECT_EQ(CommandListRow(7, command), "7. ( 1 )  X : ");
}

}  // namespace
}  // namespace quillmark
