// The new catalog written from the image built with the program holds what
// the catalog's statements make, and the image is written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SandboxFixture.h"
#include "oracle/sandbox/catalog/CatalogImage.h"
#include "oracle/sandbox/catalog/CatalogSchema.h"
#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {
namespace {

// Every schema entry and every row of the catalog's tables, as text.
std::string CatalogContents(TSqliteConnection& db) {
    std::string contents;
    const auto dump = [&](const std::string& query) {
        TSqliteStatement rows = db.Prepare(query);
        while (rows.Step()) {
            for (int i = 0; i < rows.ColumnCount(); ++i) {
                contents += rows.Text(i) + "|";
            }
            contents += "\n";
        }
    };
    dump("SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY type, name");
    TSqliteStatement tables =
        db.Prepare("SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name");
    while (tables.Step()) {
        dump("SELECT * FROM main.\"" + tables.Text(0) + "\" ORDER BY 1");
    }
    return contents;
}

TEST(CatalogImageTest, ImageHoldsWhatTheStatementsMake) {
    const TTempDirectory directory;
    const std::filesystem::path made = directory.Path() / "made.db";
    const std::filesystem::path written = directory.Path() / "written.db";
    TSqliteConnection madeDb(made.string());
    CreateNewCatalog(madeDb);
    ASSERT_TRUE(WriteImageFile(written, NewCatalogImage()));
    TSqliteConnection writtenDb(written.string());

    EXPECT_EQ(CatalogContents(writtenDb), CatalogContents(madeDb));
    TSqliteStatement mode = writtenDb.Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
    TSqliteStatement check = writtenDb.Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.Text(0), "ok");
}

TEST(CatalogImageTest, StampSetsEveryCreationTime) {
    const TTempDirectory directory;
    const std::filesystem::path file = directory.Path() / "catalog.db";
    ASSERT_TRUE(WriteImageFile(file, NewCatalogImage()));
    TSqliteConnection db(file.string());
    StampNewCatalog(db, "2026-01-02 03:04:05");
    TSqliteStatement times = db.Prepare(
        "SELECT value FROM main.qm_meta WHERE name = 'created' "
        "UNION ALL SELECT created FROM main.qm_users");
    int count = 0;
    while (times.Step()) {
        EXPECT_EQ(times.Text(0), "2026-01-02 03:04:05");
        ++count;
    }
    EXPECT_EQ(count, 3);  // the catalog, SYS and SYSTEM
}

TEST(CatalogImageTest, ExistingFileIsLeftAlone) {
    const TTempDirectory directory;
    const std::filesystem::path file = directory.Path() / "SCOTT.db";
    ASSERT_TRUE(WriteImageFile(file, NewSchemaImage()));
    const auto size = std::filesystem::file_size(file);
    EXPECT_FALSE(WriteImageFile(file, NewCatalogImage()));
    EXPECT_EQ(std::filesystem::file_size(file), size);
    // Nothing else was left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(WriteImageFile(directory.Path() / "missing" / "X.db", NewSchemaImage()));
}

}  // namespace
}  // namespace quillmark::sandbox
