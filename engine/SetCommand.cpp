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
    if (CommandWord(command, 4) == "SIZE") {
        const std::string size = CommandWord(command, 5);
        if (size.empty()) {
            throw std::runtime_error("SET SERVEROUTPUT {ON | OFF } [SIZE n ]");
        }
        int32_t value = 0;
        if (!TryParseInt32(size, value)) {
            throw NotANumberError(size);
        }
        script.ServerOutputSize = value;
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

void ExecuteSetCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string option = CommandWord(command, 2);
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
            throw UnknownOptionError(option, "SET");
    }
}

}  // namespace quillmark
