#include "oracle/ConnectString.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillmark {
namespace {

struct TSplitCase {
    const char* text;
    TConnectString expected;
};

class SplitConnectStringTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitConnectStringTest, GivesTheParts) {
    const TSplitCase& c = GetParam();
    EXPECT_EQ(SplitConnectString(c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitConnectStringTest,
    testing::Values(TSplitCase{"scott/tiger@orcl", {"scott", "tiger", "orcl", cmNormal}},
                    TSplitCase{"scott", {"scott", "", "", cmNormal}},
                    TSplitCase{"scott/tiger", {"scott", "tiger", "", cmNormal}},
                    TSplitCase{"scott@orcl", {"scott", "", "orcl", cmNormal}},
                    TSplitCase{"", {"", "", "", cmNormal}},
                    TSplitCase{"  scott / tiger @ orcl  ", {"scott", "tiger", "orcl", cmNormal}},
                    // The database may hold "/" and ":" (Easy Connect), also without a password.
                    TSplitCase{"scott/tiger@db.host:1521/orcl",
                               {"scott", "tiger", "db.host:1521/orcl", cmNormal}},
                    TSplitCase{"scott@host/orcl", {"scott", "", "host/orcl", cmNormal}},
                    TSplitCase{"sys/x@orcl as sysdba", {"sys", "x", "orcl", cmSysDba}},
                    TSplitCase{"sys/x@orcl AS SYSOPER", {"sys", "x", "orcl", cmSysOper}},
                    TSplitCase{"sys/x@orcl As SysDba", {"sys", "x", "orcl", cmSysDba}},
                    TSplitCase{"sys/x as sysdba", {"sys", "x", "", cmSysDba}},
                    TSplitCase{"/ as sysdba", {"", "", "", cmSysDba}},
                    TSplitCase{"sys/x@orcl as normal", {"sys", "x", "orcl", cmNormal}},
                    // Double quotes protect "/", "@" and " as ", and are dropped.
                    TSplitCase{"scott/\"p@ss/w\"@orcl", {"scott", "p@ss/w", "orcl", cmNormal}},
                    TSplitCase{"\"a/b\"/pw", {"a/b", "pw", "", cmNormal}},
                    TSplitCase{"scott/\"x as sysdba\"@orcl",
                               {"scott", "x as sysdba", "orcl", cmNormal}},
                    // Words merely containing "as" are no mode clause.
                    TSplitCase{"basil/pass@oasis", {"basil", "pass", "oasis", cmNormal}}));

TEST(SplitConnectString, UnknownModeRaises) {
    EXPECT_THROW(SplitConnectString("sys/x@orcl as sysasm"), std::invalid_argument);
}

TEST(ConnectMode, TextAndBack) {
    for (TConnectMode mode : {cmNormal, cmSysDba, cmSysOper}) {
        EXPECT_EQ(ConnectModeFromText(ConnectModeText(mode)), mode);
    }
    EXPECT_EQ(ConnectModeText(cmSysDba), "SYSDBA");
    EXPECT_EQ(ConnectModeFromText(" sysoper "), cmSysOper);
    EXPECT_EQ(ConnectModeFromText(""), cmNormal);
    EXPECT_THROW(ConnectModeFromText("SYSDBA2"), std::invalid_argument);
}

}  // namespace
}  // namespace quillmark
