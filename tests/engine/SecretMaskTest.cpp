// Passwords in what a command shows of itself: every form a script may
// write them in is masked.
#include <gtest/gtest.h>

#include <string>

#include "engine/SecretMask.h"

namespace quillmark {
namespace {

struct TMaskCase {
    const char* Text;
    bool Connect;
    const char* Shown;
};

const TMaskCase kCases[] = {
    // IDENTIFIED BY, whatever the case, blanks and line breaks.
    {"CREATE USER EVE IDENTIFIED BY evepw;", false, "CREATE USER EVE IDENTIFIED BY *****;"},
    {"alter user eve identified  by\n  \"Pass word\" account unlock", false,
     "alter user eve identified  by\n  ***** account unlock"},
    {"GRANT CONNECT TO EVE IDENTIFIED BY evepw", false, "GRANT CONNECT TO EVE IDENTIFIED BY *****"},
    {"grant connect to a, b identified by pa, pb;", false,
     "grant connect to a, b identified by *****, *****;"},
    {"CREATE DATABASE LINK L CONNECT TO SCOTT IDENTIFIED BY tiger USING 'orcl'", false,
     "CREATE DATABASE LINK L CONNECT TO SCOTT IDENTIFIED BY ***** USING 'orcl'"},
    {"ALTER USER EVE IDENTIFIED BY new REPLACE old;", false,
     "ALTER USER EVE IDENTIFIED BY ***** REPLACE *****;"},
    {"ALTER USER EVE IDENTIFIED BY VALUES 'S:0A1B';", false,
     "ALTER USER EVE IDENTIFIED BY VALUES *****;"},
    {"create user a identified by p1; create user b identified\tby p2", false,
     "create user a identified by *****; create user b identified\tby *****"},
    // Not a password.
    {"CREATE USER OPS$EVE IDENTIFIED EXTERNALLY", false,
     "CREATE USER OPS$EVE IDENTIFIED EXTERNALLY"},
    {"INSERT INTO T VALUES ('identified by x')", false, "INSERT INTO T VALUES ('identified by x')"},
    {"SELECT UNIDENTIFIED BY_X FROM T", false, "SELECT UNIDENTIFIED BY_X FROM T"},
    // CONNECT: the password after the user's "/", blanks around it allowed.
    {"CONNECT EVE/evepw", true, "CONNECT EVE/*****"},
    {"connect eve / evepw", true, "connect eve / *****"},
    {"conn eve/evepw@orcl as sysdba", true, "conn eve/*****@orcl as sysdba"},
    {"CONNECT EVE/\"pw@x\"@ORCL", true, "CONNECT EVE/*****@ORCL"},
    {"CONNECT \"a/b\"/pw", true, "CONNECT \"a/b\"/*****"},
    {"CONNECT / AS SYSDBA", true, "CONNECT / AS SYSDBA"},
    {"CONNECT EVE@ORCL", true, "CONNECT EVE@ORCL"},
    {"CONNECT", true, "CONNECT"},
    // A password longer than a caption: what follows it moves up.
    {"CREATE USER EVE IDENTIFIED BY aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa "
     "DEFAULT TABLESPACE USERS;",
     false, "CREATE USER EVE IDENTIFIED BY ***** DEFAULT TABLESPACE USERS;"},
};

TEST(SecretMaskTest, EveryPasswordFormIsMasked) {
    for (const TMaskCase& c : kCases) {
        EXPECT_EQ(MaskPasswords(c.Text, c.Connect), c.Shown) << c.Text;
    }
}

TEST(SecretMaskTest, PrefixIsTheStartOfTheWholeMaskedText) {
    // Every length, so that the cut falls inside and around every keyword,
    // password and mask.
    for (const TMaskCase& c : kCases) {
        const std::string whole = MaskPasswords(c.Text, c.Connect);
        for (std::size_t length = 0; length <= whole.size() + 2; ++length) {
            EXPECT_EQ(MaskPasswordsPrefix(c.Text, c.Connect, length), whole.substr(0, length))
                << c.Text << " / " << length;
        }
    }
}

}  // namespace
}  // namespace quillmark
