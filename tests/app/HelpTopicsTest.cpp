#include "app/HelpTopics.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Cp1251.h"

namespace quillmark {
namespace {

struct TWordAtCase {
    std::string Line;
    std::size_t Index;
    std::string Word;
};

TEST(HelpTopicsTest, TheWordUnderTheCaret) {
    const TWordAtCase cases[] = {
        {"set serveroutput on", 0, "set"},
        {"set serveroutput on", 3, "set"},           // just after the word
        {"set serveroutput on", 6, "serveroutput"},  // inside
        {"set serveroutput on", 19, "on"},           // at the end of the line
        {"  desc  emp", 1, ""},                      // between blanks
        {"@@deploy_v2.sql", 0, "@@deploy_v2"},       // on the marks
        {"@@deploy_v2.sql", 5, "@@deploy_v2"},       // on the name
        {"conn scott/tiger@orcl", 18, "orcl"},       // "@" inside a logon is no mark
        {"conn scott/tiger@orcl", 16, "tiger"},      // on that "@"
        {"exec pkg$util.run#1", 7, "pkg$util"},      // "$" and "#" are name characters
        {"prompt " + "Готово"_cp, 9, "Готово"_cp},   // Windows-1251 letters
        {"x", 99, "x"},                              // a caret past the end
        {"", 0, ""},
    };
    for (const TWordAtCase& c : cases) {
        EXPECT_EQ(HelpWordAt(c.Line, c.Index), c.Word) << c.Line << " at " << c.Index;
    }
}

TEST(HelpTopicsTest, WordsOfTheScriptLanguageHaveTheirEntries) {
    const struct {
        std::string Word;
        std::string Topic;
    } cases[] = {
        {"set", "sqlplus.html#set"},
        {"Desc", "sqlplus.html#describe"},  // short form, any case
        {"DESCRIBE", "sqlplus.html#describe"},
        {"@", "sqlplus.html#run-script"},
        {"@@deploy", "sqlplus.html#run-script"},
        {"sta", "sqlplus.html#start"},
        {"quit", "sqlplus.html#exit"},
        {"timing", "sqlplus.html#skipped"},  // a command word before a SET option
        {"define", "sqlplus.html#define"},
        {"serverout", "sqlplus.html#set-serveroutput"},
        {"autotrace", "sqlplus.html#set-autotrace"},
        {"exitc", "sqlplus.html#set-exitcommit"},
        {"begin", "language.html#plsql-block"},
        {"Create", "language.html#create"},
        {"package", "language.html#stored-plsql"},
        {"merge", "language.html#dml"},
        {"rollback", "language.html#transactions"},
        {"employees", ""},
        {"", ""},
        {"Готово"_cp, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpTopicForWord(c.Word), c.Topic) << c.Word;
    }
}

}  // namespace
}  // namespace quillmark
