// CONNECT, DISCONNECT, PASSWORD, SPOOL, PROMPT, REMARK, "@" and EXTRACT DDL,
// run on the scripted session.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/TextFilePrinter.h"
#include "tests/engine/SessionScriptTest.h"
#include "tests/support/ScriptedLob.h"

namespace quillmark {
namespace {

using SessionCommandsTest = TSessionScriptTest;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos;
         pos = text.find(part, pos + 1)) {
        ++count;
    }
    return count;
}

bool HasCall(const TScriptedSession& session, const std::string& call) {
    const std::vector<std::string>& calls = session.Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST_F(SessionCommandsTest, ConnectEchoesWithTheMaskedPasswordOrAsksForMissingParts) {
    std::vector<std::string> logonRequests;
    script_.OnLogon = [&](TOracleSession& session) {
        logonRequests.push_back(session.LogonUsername() + "|" + session.LogonPassword() + "|" +
                                session.LogonDatabase());
    };
    script_.OnCommand = [&](TVlOracleScript& sender, bool&) {
        if (sender.CurrentCommand()->Caption.find("@BAD") != std::string::npos) {
            session_.FailNextLogOn("ORA-12154: TNS:could not resolve the connect identifier  ",
                                   12154);
        }
    };
    ExpectGolden(
        "connect scott/tiger@orcl\n"
        "-- the DBA account\n"
        "conn blake/\"Se  cret\"@orcl as sysdba;\n"
        "disconnect\n"
        "connect u/\"a/*x*/b\"@orcl\n"
        "connect scott/tiger@bad\n"
        "connect scott\n",
        "session_connect");
    // The password and the database keep the case they were typed in; the
    // user name is upper case.
    EXPECT_TRUE(HasCall(session_, "LogOn SCOTT/tiger@orcl"));
    EXPECT_TRUE(HasCall(session_, "LogOn BLAKE/Se cret@orcl AS SYSDBA"));
    EXPECT_TRUE(HasCall(session_, "LogOff"));
    EXPECT_TRUE(HasCall(session_, "LogOn SCOTT/tiger@bad"));
    EXPECT_EQ(logonRequests, (std::vector<std::string>{"SCOTT||"}));
    const std::string document = Cp1251ToUtf8(script_.OutputStream());
    for (const char* secret : {"tiger", "TIGER", "Se  cret", "Se cret", "SE CRET", "a/*x*/b"}) {
        EXPECT_EQ(document.find(secret), std::string::npos) << secret;
    }

    // Without a front end to ask, a partial CONNECT fails aloud.
    script_.OnLogon = nullptr;
    script_.ClearOutput();
    session_.SetLogonPassword("TIGER");
    EXPECT_EQ(Run("connect scott"),
              "Для подключения не хватает имени пользователя, пароля или базы данных\n");
    EXPECT_EQ(session_.LogonPassword(), "TIGER");  // the session's logon fields stay
}

// A connect string that lacks the user name, the password or the database
// is left to the front end, with the parts it has; nothing is printed and
// the session does not log on by itself (the previous one is logged off).
TEST_F(SessionCommandsTest, ConnectWithMissingPartsAsksTheFrontEnd) {
    const struct {
        const char* command;
        const char* request;  // user|password|database as the session got them
    } cases[] = {
        {"connect scott", "SCOTT||"},
        {"connect scott/tiger", "SCOTT|tiger|"},
        {"connect scott@orcl", "SCOTT||orcl"},
        {"connect /Tiger@orcl", "|Tiger|orcl"},
        {"conn /", "||"},
        {"connect", "||"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> requests;
        script_.OnLogon = [&](TOracleSession& session) {
            requests.push_back(session.LogonUsername() + "|" + session.LogonPassword() + "|" +
                               session.LogonDatabase());
        };
        const std::size_t callsBefore = session_.Calls().size();
        script_.ClearOutput();
        EXPECT_EQ(Run(c.command), "") << c.command;
        EXPECT_EQ(requests, (std::vector<std::string>{c.request})) << c.command;
        for (std::size_t i = callsBefore; i < session_.Calls().size(); ++i) {
            EXPECT_EQ(session_.Calls()[i], "LogOff") << c.command;
        }
        EXPECT_FALSE(session_.Connected()) << c.command;
    }
}

TEST_F(SessionCommandsTest, PasswordChangesThroughTheSessionOrAQuotedAlterUser) {
    using THandler = std::function<void(std::string&, std::string&, std::string&, bool&)>;
    std::deque<THandler> handlers = {
        // PASSWORD for the logon user: the session's call with the logon password.
        [](std::string&, std::string&, std::string& password, bool&) { password = "NewPw1"; },
        [](std::string&, std::string&, std::string&, bool& handled) { handled = true; },
        [](std::string&, std::string& old, std::string& password, bool&) {
            old = "Old1";
            password = "New1";
        },
        [&](std::string&, std::string& old, std::string& password, bool&) {
            old = "Bad";
            password = "New2";
            session_.FailNextChangePassword("ORA-28008: invalid old password", 28008);
        },
        [](std::string&, std::string&, std::string& password, bool&) { password = "Se\"cret"; },
        [](std::string&, std::string&, std::string& password, bool&) { password = "Secret 1"; },
        [](std::string&, std::string&, std::string&, bool&) {},
        [](std::string&, std::string&, std::string& password, bool&) { password = "x"; },
        [](std::string&, std::string&, std::string& password, bool&) { password = "Pw2"; },
        [](std::string&, std::string&, std::string&, bool&) {
            throw std::runtime_error("no terminal to ask on");
        },
        [](std::string&, std::string&, std::string& password, bool&) { password = "Pw3"; },
    };
    std::vector<std::string> users;
    script_.OnChangePassword = [&](TVlOracleScript&, std::string& user, std::string& old,
                                   std::string& password, bool& handled) {
        users.push_back(user);
        THandler handler = handlers.front();
        handlers.pop_front();
        handler(user, old, password, handled);
    };
    session_.On("ALTER USER BLAKE IDENTIFIED BY \"Secret 1\"").FunctionCode(43);
    session_.On("ALTER USER \"MIXED\" IDENTIFIED BY \"Pw2\"").FunctionCode(43);
    session_.On("ALTER USER JONES IDENTIFIED BY \"Pw3\"")
        .Error("ORA-01918: user 'JONES' does not exist", 1918);
    ExpectGolden(
        "password\n"
        "password blake\n"
        "password blake\n"
        "password blake\n"
        "password blake\n"
        "password blake\n"
        "password blake\n"
        "password bl;ake\n"
        "password \"Mixed\"\n"
        "password blake\n"
        "password jones\n",
        "session_password");
    EXPECT_TRUE(handlers.empty());
    EXPECT_EQ(users.front(), "");
    EXPECT_EQ(users.back(), "JONES");
    EXPECT_TRUE(HasCall(session_, "ChangePassword SCOTT TIGER NewPw1"));
    EXPECT_TRUE(HasCall(session_, "ChangePassword BLAKE Old1 New1"));
    EXPECT_EQ(session_.LogonPassword(), "NewPw1");
    EXPECT_EQ(session_.ExecutedSql(),
              (std::vector<std::string>{"ALTER USER BLAKE IDENTIFIED BY \"Secret 1\"",
                                        "ALTER USER \"MIXED\" IDENTIFIED BY \"Pw2\"",
                                        "ALTER USER JONES IDENTIFIED BY \"Pw3\""}));
    // The statement that carried a password does not stay in the query.
    EXPECT_TRUE(script_.StatementQuery().SQLLines().empty());
    const std::string document = Cp1251ToUtf8(script_.OutputStream());
    for (const char* secret : {"NewPw1", "New1", "Secret 1", "Pw2", "Pw3", "Se\"cret"}) {
        EXPECT_EQ(document.find(secret), std::string::npos) << secret;
    }

    script_.OnChangePassword = nullptr;
    script_.ClearOutput();
    EXPECT_EQ(Run("password"),
              "SQL> password\nНовый пароль запросить не у кого: пароль не изменён\n");
}

class TRecordingPrinter : public TTextFilePrinter {
public:
    void PrintTextFile(const std::string& fileName) override { printed.push_back(fileName); }
    std::vector<std::string> printed;
};

TEST_F(SessionCommandsTest, SpoolStatesPromptAndRemark) {
    ExpectGolden(
        "spool\n"
        "spool out\n"
        "spool out.txt\n"
        "prompt Hello world\n"
        "prompt\n"
        "rem anything at all\n"
        "spool\n"
        "spool out\n"
        "spool report\n"
        "spool nodir/x\n"
        "spool\n"
        "spool off\n"
        "spool out\n",
        "session_output");
    EXPECT_EQ(ReadFile("out.txt"),
              "SQL> prompt Hello world\r\nHello world\r\nSQL> prompt\r\n\r\nSQL> rem anything at "
              "all\r\nSQL> spool\r\nТекущий спулинг в out.txt\r\nSQL> spool out\r\nОшибка печати "
              "текста.\r\nSQL> spool report\r\n");
    EXPECT_EQ(ReadFile("report.lst"),
              "SQL> spool nodir/x\r\nНе удалось открыть файл спула \"nodir/x.lst\": No such "
              "file or directory\r\nSQL> spool\r\nТекущий спулинг в report.lst\r\nSQL> spool "
              "off\r\n");

    TRecordingPrinter printer;
    script_.TextFilePrinter = &printer;
    script_.ClearOutput();
    EXPECT_EQ(Run("spool report\nspool out"), "SQL> spool report\nSQL> spool out\n");
    EXPECT_EQ(printer.printed, (std::vector<std::string>{"report.lst"}));
}

TEST_F(SessionCommandsTest, ExtractDdlToTheScreenAndIntoAFile) {
    const std::string query =
        "SELECT   line, text, owner, type    FROM dba_source   WHERE type LIKE NVL (:1, '%') "
        "AND         owner LIKE NVL (:2, '%') AND name = :3 ORDER BY 1";
    const auto packageBody = [&]() -> TScriptedReply& {
        return session_.On(query)
            .Columns({{"LINE", ftInteger},
                      {"TEXT", ftString, 4000},
                      {"OWNER", ftString, 30},
                      {"TYPE", ftString, 12}})
            .Row({1, "package body pkg is  \n", "SCOTT", "PACKAGE BODY"})
            .Row({2, "  procedure p is begin null; end;\n", "SCOTT", "PACKAGE BODY"})
            .Row({3, "end pkg;", "SCOTT", "PACKAGE BODY"})
            .FunctionCode(4);
    };
    packageBody();
    session_.On(query)
        .Columns({{"LINE", ftInteger},
                  {"TEXT", ftString, 4000},
                  {"OWNER", ftString, 30},
                  {"TYPE", ftString, 12}})
        .Row({1, "TRIGGER trg1 before insert on emp\n", "SCOTT", "TRIGGER"})
        .Row({2, "begin null; end;\n", "SCOTT", "TRIGGER"})
        .FunctionCode(4);
    packageBody();
    ExpectGolden(
        "extract ddl package body scott.pkg\n"
        "extract ddl procedure p to x\n"
        "extract something\n"
        "extract ddl package body scott.pkg in\n"
        "extract ddl scott.trg1\n"
        "extract ddl package body scott.pkg in file pkg.sql\n"
        "extract ddl package body scott.pkg in file pkg.sql\n",
        "session_extract");
    const std::vector<TExecutedStatement>& executed = session_.Executed();
    ASSERT_EQ(executed.size(), 4u);
    EXPECT_EQ(executed[0].Bind(":1"), TOracleValue("PACKAGE BODY"));
    EXPECT_EQ(executed[0].Bind(":2"), TOracleValue("SCOTT"));
    EXPECT_EQ(executed[0].Bind(":3"), TOracleValue("PKG"));
    EXPECT_EQ(executed[1].Bind(":1"), TOracleValue(""));
    EXPECT_EQ(executed[1].Bind(":3"), TOracleValue("TRG1"));
    const std::string unit =
        "CREATE OR REPLACE PACKAGE BODY SCOTT.pkg is\r\n"
        "  procedure p is begin null; end;\r\n"
        "end pkg;\r\n"
        "\r\n";
    EXPECT_EQ(ReadFile("pkg.sql"), unit + unit);
}

// The files of SPOOL, LOB SAVE and LOAD and EXTRACT DDL are named as the
// user wrote them, relative to the current folder; only a name without an
// extension is completed, and only by SPOOL.
TEST_F(SessionCommandsTest, FileNamesKeepTheirCase) {
    auto stored = std::make_shared<TScriptedLob>(ltClob, "stored text");
    session_.On("SELECT DOC FROM DOCS").Columns({{"DOC", ftClob}}).Row({stored}).FunctionCode(4);
    session_
        .On("SELECT   line, text, owner, type    FROM dba_source   WHERE type LIKE NVL (:1, "
            "'%') AND         owner LIKE NVL (:2, '%') AND name = :3 ORDER BY 1")
        .Columns({{"LINE", ftInteger},
                  {"TEXT", ftString, 4000},
                  {"OWNER", ftString, 30},
                  {"TYPE", ftString, 12}})
        .Row({1, "procedure p is begin null; end;", "SCOTT", "PROCEDURE"})
        .FunctionCode(4);
    std::filesystem::create_directories(folder_ / "Sub.d");
    std::filesystem::create_directories(folder_ / "Abs");
    const std::string absolute = Cp1251ToUtf8((folder_ / "Abs").string());
    const struct {
        std::string command;
        const char* file;
    } cases[] = {
        {"spool Output", "Output.lst"},
        {"SPOOL MixedCase.Log", "MixedCase.Log"},
        {"spo report.LST;", "report.LST"},
        {"spool Sub.d/Name", "Sub.d/Name.lst"},
        {"spool   Sub.d/Name.txt   -- a comment", "Sub.d/Name.txt"},
        {"spool " + absolute + "/Log", "Abs/Log.lst"},
        {"lob save Doc.Txt 'select doc from docs'", "Doc.Txt"},
        {"LOB SAVE NoExt 'select doc from docs'", "NoExt"},
        {"extract ddl procedure scott.p in file Proc.Sql", "Proc.Sql"},
        {"EXTR DDL P IN FILE Sub.d/P", "Sub.d/P"},
    };
    for (const auto& c : cases) {
        script_.ClearOutput();
        const std::string output = Run(c.command);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / c.file)) << c.command << "\n"
                                                                        << output;
    }
    // No file was made under an upper-cased name besides.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().lexically_relative(folder_).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Abs/Log.lst", "Doc.Txt", "MixedCase.Log", "NoExt",
                                               "Output.lst", "Proc.Sql", "Sub.d/Name.lst",
                                               "Sub.d/Name.txt", "Sub.d/P", "report.LST"}));
    EXPECT_EQ(ReadFile("Doc.Txt"), "stored text");
    EXPECT_EQ(ReadFile("Sub.d/P"),
              "CREATE OR REPLACE PROCEDURE SCOTT.p is begin null; end;\r\n\r\n");

    // The messages name the file as written too.
    script_.ClearOutput();
    EXPECT_EQ(Run("spool\nspool off\nextract ddl p in file Sub.d/P"),
              "SQL> spool\nТекущий спулинг в " + absolute +
                  "/Log.lst\nSQL> spool off\nSQL> extract ddl p in file Sub.d/P\n\n"
                  "Вывод в файл Sub.d/P завершен\n\n");

    // LOB LOAD reads the file of that very name.
    WriteFile("Input.Txt", "loaded");
    WriteFile("INPUT.TXT", "the wrong file");
    Run("lob load Input.Txt 'select doc from docs'");
    EXPECT_EQ(stored->Read(), "loaded");
}

TEST_F(SessionCommandsTest, ScriptFilesRunWithTheirOwnSettingsAndOutput) {
    script_.ScriptFile = folder_ / "scripts" / "main.sql";
    script_.Timing = false;
    script_.SetInvitation("DEPLOY>");
    WriteFile("scripts/Sub.sql",
              "prompt inside\n"
              "define inner = 2\n"
              "select &outer + &inner as total from dual;\n"
              "variable v number\n"
              "variable\n");
    WriteFile("scripts/lib/inner.sql", "@@deep\n");
    // "@@" is "@": the name is looked for next to the file holding it.
    WriteFile("scripts/lib/deep.sql", "prompt deep\n");
    WriteFile("scripts/broken.sql", "drop table missing;\nprompt after\n");
    WriteFile("scripts/both.sql", "prompt script-folder\n");
    WriteFile("both.sql", "prompt current-folder\n");
    WriteFile("cwd.sql", "prompt current-folder\n");
    session_.On("select 1 + 2 as total from dual")
        .Columns({{"TOTAL", ftInteger}})
        .Row({3})
        .FunctionCode(4);
    session_.On("drop table missing").Error("ORA-00942: table or view does not exist", 942);
    ExpectGolden(
        "spool run.log\n"
        "define outer = 1\n"
        "@sub\n"
        "define\n"
        "variable\n"
        "@missing\n"
        "@lib/inner\n"
        "@both\n"
        "@cwd.sql\n"
        "@broken\n"
        "spool off\n",
        "session_run_script");
    // One state for the whole run: what the files define stays defined.
    EXPECT_EQ(script_.Defines(), (TStringList{"OUTER=1", "INNER=2"}));
    ASSERT_EQ(script_.BindVariables().size(), 1u);
    EXPECT_EQ(script_.BindVariables()[0].Name, "V");
    // The missing file and the file with a failed command both fail.
    EXPECT_EQ(script_.ErrorCount(), 2);
    EXPECT_EQ(script_.Commands().Items(2).Status, csOk);
    EXPECT_EQ(script_.Commands().Items(5).Status, csOracleError);
    EXPECT_EQ(script_.Commands().Items(9).Status, csOracleError);
    // What the files printed is in the running spool file too.
    const std::string spooled = ReadFile("run.log");
    for (const char* line : {"inside", "deep", "current-folder", "ORA-00942", "after"}) {
        EXPECT_NE(spooled.find(line), std::string::npos) << line;
    }
}

TEST_F(SessionCommandsTest, ScriptFilesNestTwentyLevelsDeep) {
    WriteFile("self.sql", "@self\n");
    const std::string output = Run("@self");
    EXPECT_EQ(Occurrences(output, "SQL> @self\n"), 21u);
    EXPECT_EQ(Occurrences(output,
                          "Файл скрипта \"self.sql\" не запущен: вложенность \"@\" "
                          "больше 20 уровней\n"),
              1u);
}

TEST_F(SessionCommandsTest, SpoolingInAScriptFileIntoTheRunningSpoolFileWritesOnce) {
    WriteFile("inner.sql", "spool run.log\nprompt once\n");
    Run("spool run.log\n@inner");
    EXPECT_EQ(ReadFile("run.log"),
              "SQL> @inner\r\nSQL> spool run.log\r\nSQL> prompt once\r\nonce\r\n");
}

}  // namespace
}  // namespace quillmark
