// SET: the settings of the SQL*Plus emulation, and automatic tracing.
#include <cstdint>
#include <string>

#include "base/Cp1251.h"
#include "engine/CommandWords.h"
#include "engine/SettingsCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

// The options in the order that gives them their index.
enum TSetOption : int32_t {
    soServerOut,
    soServerOutput,
    soAutoT,
    soAutoTrace,
    soHea,
    soHeading,
    soEcho,
    soTi,
    soTime,
    soHistory,
    soTimi,
    soTiming,
    soFeed,
    soFeedback,
    soWra,
    soWrap,
    soCharWidth,
};

// The buffer DBMS_OUTPUT gets for SIZE UNLIMITED.
constexpr int32_t kUnlimitedServerOutput = 1000000;

// SQL*Plus options that change nothing here; SET accepts them silently.
bool IsSilentOption(std::string_view option) {
    static constexpr std::string_view kSilent[] = {
        "LIN",           "LINESIZE",
        "PAGES",         "PAGESIZE",
        "VER",           "VERIFY",
        "TERM",          "TERMOUT",
        "TRIMS",         "TRIMSPOOL",
        "TRIM",          "TRIMOUT",
        "SQLBL",         "SQLBLANKLINES",
        "LONG",          "LONGC",
        "LONGCHUNKSIZE", "ARRAY",
        "ARRAYSIZE",     "NUM",
        "NUMWIDTH",      "NUMF",
        "NUMFORMAT",     "NEWP",
        "NEWPAGE",       "TAB",
        "COLSEP",        "HEADS",
        "HEADSEP",       "UND",
        "UNDERLINE",     "SQLP",
        "SQLPROMPT",     "SQLT",
        "SQLTERMINATOR", "ESC",
        "ESCAPE",        "CON",
        "CONCAT",        "APPI",
        "APPINFO",       "EMB",
        "EMBEDDED",      "SHOW",
        "SHOWMODE",      "FLU",
        "FLUSH",         "RECSEP",
        "RECSEPCHAR",    "NULL",
        "MARK",          "MARKUP",
        "PAU",           "PAUSE",
        "SHIFT",         "SHIFTINOUT",
        "SQLC",          "SQLCASE",
        "SQLCO",         "SQLCONTINUE",
        "SQLN",          "SQLNUMBER",
        "SQLPRE",        "SQLPREFIX",
        "SUF",           "SUFFIX",
        "TRIMSPOOL",     "COLINVI",
        "COLINVISIBLE",  "DESCRIBE",
        "ERRORL",        "ERRORLOGGING",
        "FEEDBACK",      "INSTANCE",
        "LOBOF",         "LOBOFFSET",
        "LOGSOURCE",     "SECUREDCOL",
        "STATEMENTC",    "STATEMENTCACHE",
        "XQUERY",        "COPYC",
        "COPYCOMMIT",    "COPYTYPECHECK",
        "BLO",           "BLOCKTERMINATOR",
        "CMDS",          "CMDSEP",
        "AUTOP",         "AUTOPRINT",
        "AUTORECOVERY",  "WRAP",
        "FLAGGER",       "LOBPREFETCH",
        "ROWPREFETCH",   "HIST",
    };
    for (std::string_view silent : kSilent) {
        if (option == silent) {
            return true;
        }
    }
    return false;
}

std::runtime_error OnOffError(std::string_view option) {
    return std::runtime_error(std::string(option) + " должен быть установлен в ON или OFF"_cp);
}

// Word 3 as ON (true) or OFF (false); anything else raises the option's message.
bool OnOffValue(const TVlOracleCommand& command, std::string_view option) {
    switch (WordIndex(CommandWord(command, 3), {"OFF", "ON"})) {
        case 0:
            return false;
        case 1:
            return true;
        default:
            throw OnOffError(option);
    }
}

void Confirm(TVlOracleScript& script, std::string_view option, bool value) {
    script.AddLine(std::string(option) + (value ? " ON" : " OFF"), clNavy);
}

// Sets a Boolean member from word 3 and, unless Confirmed is false, confirms it.
void SetSwitch(TVlOracleScript& script, const TVlOracleCommand& command, std::string_view option,
               bool& member, bool confirmed = true) {
    member = OnOffValue(command, option);
    if (confirmed) {
        Confirm(script, option, member);
    }
}

std::runtime_error NotANumberError(std::string_view word) {
    return std::runtime_error(std::string(word) + " не является допустимым числом"_cp);
}

void SetServerOutput(TVlOracleScript& script, const TVlOracleCommand& command) {
    // ON or OFF holds even when the SIZE part fails.
    script.ServerOutput = OnOffValue(command, "SERVEROUTPUT");
    for (int word = 4; !CommandWord(command, word).empty(); word += 2) {
        const std::string option = CommandWord(command, word);
        const std::string value = CommandWord(command, word + 1);
        if (option == "SIZE" || option == "SIZ") {
            if (value.empty()) {
                throw std::runtime_error(
                    "SET SERVEROUTPUT {ON | OFF } [SIZE {n | UNLIMITED}] [FORMAT {WRAPPED | "
                    "WORD_WRAPPED | TRUNCATED}]");
            }
            int32_t size = 0;
            if (value == "UNL" || value == "UNLIMITED") {
                size = kUnlimitedServerOutput;
            } else if (!TryParseInt32(value, size)) {
                throw NotANumberError(value);
            }
            script.ServerOutputSize = size;
        } else if (option == "FOR" || option == "FORMAT") {
            // Lines are printed as the server wrote them, whatever the format.
            if (WordIndex(value, {"WRA", "WRAPPED", "WOR", "WORD_WRAPPED", "TRU", "TRUNCATED"}) <
                0) {
                throw UnknownOptionError(value, "SET");
            }
        } else {
            // Other words after ON or OFF are passed over, as they always were.
            break;
        }
    }
    Confirm(script, "SERVEROUTPUT", script.ServerOutput);
}

void SetCharWidth(TVlOracleScript& script, const TVlOracleCommand& command) {
    const std::string word = CommandWord(command, 3);
    int32_t value = 0;
    if (!TryParseInt32(word, value)) {
        throw NotANumberError(word);
    }
    if (value <= 0) {
        throw std::runtime_error("Значение CHARWIDTH должно быть больше 0"_cp);
    }
    script.CharWidth = value;
    script.AddLine("CHARWIDTH " + std::to_string(value), clNavy);
}

// Adds flags to the current set through the setter, which opens the
// statistics session when atStatistics is new.
void AddAutoTrace(TVlOracleScript& script, std::initializer_list<TAutoTrace> flags) {
    TAutoTraceSet set = script.AutoTrace();
    for (TAutoTrace flag : flags) {
        set = set.With(flag);
    }
    script.SetAutoTrace(set);
}

void ExecuteSetAutoTrace(TVlOracleScript& script, const TVlOracleCommand& command) {
    const std::string mode = CommandWord(command, 3);
    switch (WordIndex(mode, {"OFF", "ON", "TRACE", "TRACEONLY"})) {
        case 0:
            script.SetAutoTrace({});
            return;
        case 1:
            break;
        case 2:
        case 3:
            // Rows of queries are fetched but not printed.
            script.SetAutoTrace({atSuppress});
            break;
        default:
            throw OnOffError("AUTOTRACE");
    }

    const std::string report = CommandWord(command, 4);
    switch (WordIndex(report, {"EXP", "EXPLAIN", "STAT", "STATISTICS", ""})) {
        case 0:
        case 1:
            AddAutoTrace(script, {atExplain});
            break;
        case 2:
        case 3:
            AddAutoTrace(script, {atStatistics});
            if (CommandWord(command, 5) == "ALL") {
                AddAutoTrace(script, {atAllCommand});
            }
            break;
        case 4:
            AddAutoTrace(script, {atStatistics, atExplain});
            break;
        default:
            throw UnknownOptionError(report, "SET");
    }

    const std::string second = CommandWord(command, 5);
    switch (WordIndex(second, {"STAT", "STATISTICS", "", "ALL"})) {
        case 0:
        case 1:
            AddAutoTrace(script, {atStatistics});
            if (CommandWord(command, 6) == "ALL") {
                AddAutoTrace(script, {atAllCommand});
            }
            break;
        case 2:
        case 3:
            break;
        default:
            throw UnknownOptionError(second, "SET");
    }
}

}  // namespace

// SET DEFINE {ON | OFF | c}, SET SCAN {ON | OFF}, SET AUTOCOMMIT {ON | OFF},
// SET EXITCOMMIT {ON | OFF}: true when Option is one of them.
bool SetRunOption(TVlOracleScript& script, const TVlOracleCommand& command,
                  const std::string& option) {
    if (option == "DEF" || option == "DEFINE") {
        const std::string value = CommandWord(command, 3);
        if (value == "ON") {
            script.Substitution = true;
        } else if (value == "OFF") {
            script.Substitution = false;
        } else if (value.size() == 1 && value != " ") {
            script.DefineChar = value[0];
            script.Substitution = true;
        } else if (value.size() == 3 && value.front() == '\'' && value.back() == '\'') {
            script.DefineChar = value[1];
            script.Substitution = true;
        } else {
            throw std::runtime_error("DEFINE должен быть установлен в ON, OFF или один символ"_cp);
        }
        return true;
    }
    if (option == "SCAN" || option == "SCA") {
        script.Substitution = OnOffValue(command, "SCAN");
        return true;
    }
    if (option == "AUTO" || option == "AUTOCOMMIT") {
        const std::string value = CommandWord(command, 3);
        script.AutoCommit = value == "ON" || value == "IMM" || value == "IMMEDIATE";
        if (!script.AutoCommit && value != "OFF") {
            throw OnOffError("AUTOCOMMIT");
        }
        Confirm(script, "AUTOCOMMIT", script.AutoCommit);
        return true;
    }
    if (option == "EXITC" || option == "EXITCOMMIT") {
        SetSwitch(script, command, "EXITCOMMIT", script.ExitCommit, false);
        return true;
    }
    return false;
}

void ExecuteSetCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string option = CommandWord(command, 2);
    if (SetRunOption(script, command, option)) {
        return;
    }
    const int32_t index =
        WordIndex(option, {"SERVEROUT", "SERVEROUTPUT", "AUTOT", "AUTOTRACE", "HEA", "HEADING",
                           "ECHO", "TI", "TIME", "HISTORY", "TIMI", "TIMING", "FEED", "FEEDBACK",
                           "WRA", "WRAP", "CHARWIDTH"});
    switch (index) {
        case soServerOut:
        case soServerOutput:
            SetServerOutput(script, command);
            break;
        case soAutoT:
        case soAutoTrace:
            ExecuteSetAutoTrace(script, command);
            break;
        case soHea:
        case soHeading:
            SetSwitch(script, command, "HEADING", script.Heading, false);
            break;
        case soEcho:
            SetSwitch(script, command, "ECHO", script.Echo);
            break;
        case soTi:
        case soTime:
            SetSwitch(script, command, "TIME", script.ShowTime);
            break;
        case soHistory:
            SetSwitch(script, command, "HISTORY", script.HistorySave);
            break;
        case soTimi:
        case soTiming:
            SetSwitch(script, command, "TIMING", script.Timing);
            break;
        case soFeed:
        case soFeedback:
            SetSwitch(script, command, "FEEDBACK", script.FeedBack);
            break;
        case soWra:
        case soWrap:
            SetSwitch(script, command, "WRAP", script.Wrap);
            break;
        case soCharWidth:
            SetCharWidth(script, command);
            break;
        default:
            if (!IsSilentOption(option)) {
                throw UnknownOptionError(option, "SET");
            }
    }
}

}  // namespace quillmark
