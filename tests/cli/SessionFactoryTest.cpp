// Which driver serves which database name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Cp1251.h"
#include "oracle/OracleError.h"
#include "oracle/SessionFactory.h"

namespace quillmark {
namespace {

TEST(SessionFactoryTest, SandboxNames) {
    for (const char* name : {"SANDBOX", "sandbox", " Sandbox ", "SANDBOX:MEMORY", "sandbox:memory",
                             "SANDBOX:/var/tmp/x", "SANDBOX:relative/dir"}) {
        EXPECT_TRUE(IsSandboxDatabase(name)) << name;
    }
    for (const char* name :
         {"", "ORCL", "SANDBOXES", "SANDBO", "MY_SANDBOX", "host:1521/SANDBOX", "SANDBOX/x"}) {
        EXPECT_FALSE(IsSandboxDatabase(name)) << name;
    }
}

TEST(SessionFactoryTest, OtherDatabasesGoToTheOracleClientDriver) {
    if (QM_HAVE_OCI) {
        // Made without a client library; only the logon needs one.
        const std::unique_ptr<TOracleSession> session = CreateSession("host:1521/orcl");
        ASSERT_NE(session, nullptr);
        EXPECT_FALSE(session->Connected());
        return;
    }
    try {
        CreateSession("host:1521/orcl");
        FAIL() << "a session was made";
    } catch (const EOracleError& error) {
        const std::string message = Cp1251ToUtf8(error.what());
        EXPECT_NE(message.find("Oracle"), std::string::npos) << message;
        EXPECT_NE(message.find("host:1521/orcl"), std::string::npos) << message;
        EXPECT_NE(message.find("SANDBOX"), std::string::npos) << message;
    }
}

TEST(SessionFactoryTest, SandboxNamesGetASandboxSessionWhenTheSandboxIsBuilt) {
    for (const char* name : {"SANDBOX", "sandbox:memory", "SANDBOX:/tmp/x"}) {
        if (QM_HAVE_SANDBOX) {
            std::unique_ptr<TOracleSession> session;
            try {
                session = CreateSession(name);
            } catch (const EOracleError& error) {
                FAIL() << "qm_sandbox is built, but oracle/SessionFactory.cpp does not make its "
                          "sessions yet: "
                       << Cp1251ToUtf8(error.what());
            }
            ASSERT_NE(session, nullptr) << name;
            EXPECT_FALSE(session->Connected()) << name;
        } else {
            EXPECT_THROW(CreateSession(name), EOracleError) << name;
        }
    }
}

}  // namespace
}  // namespace quillmark
