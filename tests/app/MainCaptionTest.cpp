/*
 * Checks the main window caption built from a script path, and the application title that adds the
 * logon to it.
 */
#include "app/MainCaption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp1251.h"

namespace quillmark {
namespace {

struct TCaptionCase {
    std::string FileName;
    std::string Caption;
};

TEST(MainCaptionTest, CaptionNamesTheFileWithoutItsFolder) {
    const std::vector<TCaptionCase> cases = {
        {"", "Quillmark for Oracle - Untitled.sql "},
        {"/home/dba/deploy.sql", "Quillmark for Oracle - deploy.sql"},
        {"C:\\Scripts\\Patch 1.pkg", "Quillmark for Oracle - Patch 1.pkg"},
        {"plain.sql", "Quillmark for Oracle - plain.sql"},
        {"/s/Выпуск.sql"_cp, "Quillmark for Oracle - "_cp + "Выпуск.sql"_cp},
    };
    for (const TCaptionCase& c : cases) {
        EXPECT_EQ(MainFormCaption(c.FileName), c.Caption) << c.FileName;
    }
}

struct TTitleCase {
    std::string User;
    std::string Database;
    std::string Title;
};

TEST(MainCaptionTest, ApplicationTitleAddsTheLogonInUpperCase) {
    const std::string caption = MainFormCaption("/s/deploy.sql");
    // User and database are upper-cased, Cyrillic included, and joined by @ even when both are
    // empty.
    const std::vector<TTitleCase> cases = {
        {"scott", "orcl", "Quillmark for Oracle - deploy.sql - SCOTT@ORCL"},
        {"SYS", "SANDBOX:MEMORY", "Quillmark for Oracle - deploy.sql - SYS@SANDBOX:MEMORY"},
        {"пользователь"_cp, "база"_cp,
         "Quillmark for Oracle - deploy.sql - "_cp + "ПОЛЬЗОВАТЕЛЬ@БАЗА"_cp},
        {"", "", "Quillmark for Oracle - deploy.sql - @"},
    };
    for (const TTitleCase& c : cases) {
        EXPECT_EQ(ApplicationTitle(caption, c.User, c.Database), c.Title) << c.User;
    }
}

}  // namespace
}  // namespace quillmark
