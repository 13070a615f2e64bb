#include "app/HelpTopics.h"

#include <algorithm>
#include <array>

#include "base/Cp1251Case.h"
#include "engine/ScriptParser.h"
#include "engine/VlOracleCommand.h"

namespace quillmark {

namespace {

struct TKindTopic {
    int32_t Kind;
    std::string_view Anchor;
};

constexpr std::array<TKindTopic, 24> kKindTopics = {{
    {ckSet, "set"},
    {ckShow, "show"},
    {ckDescribe, "describe"},
    {ckConnect, "connect"},
    {ckRunScript, "run-script"},
    {ckExecute, "execute"},
    {ckDisconnect, "disconnect"},
    {ckPassword, "password"},
    {ckSpool, "spool"},
    {ckDefine, "define"},
    {ckUndefine, "undefine"},
    {ckPrompt, "prompt"},
    {ckExtract, "extract"},
    {ckLob, "lob"},
    {ckVariable, "variable"},
    {ckPrint, "print"},
    {ckRemark, "remark"},
    {ckWhenever, "whenever"},
    {ckExit, "exit"},
    {ckStart, "start"},
    {ckAccept, "accept"},
    {ckColumn, "column"},
    {ckHost, "host"},
    {ckSqlPlusOther, "skipped"},
}};

struct TWordTopic {
    std::string_view Word;
    std::string_view Topic;
};

// The options of SET (full and short forms) and the words that start SQL and
// PL/SQL commands. A word that also starts a SQL*Plus command (DEFINE,
// TIMING) is that command's.
constexpr std::array<TWordTopic, 44> kWordTopics = {{
    {"SERVEROUT", "sqlplus.html#set-serveroutput"},
    {"SERVEROUTPUT", "sqlplus.html#set-serveroutput"},
    {"AUTOT", "sqlplus.html#set-autotrace"},
    {"AUTOTRACE", "sqlplus.html#set-autotrace"},
    {"HEA", "sqlplus.html#set-heading"},
    {"HEADING", "sqlplus.html#set-heading"},
    {"ECHO", "sqlplus.html#set-echo"},
    {"TI", "sqlplus.html#set-time"},
    {"TIME", "sqlplus.html#set-time"},
    {"HISTORY", "sqlplus.html#set-history"},
    {"FEED", "sqlplus.html#set-feedback"},
    {"FEEDBACK", "sqlplus.html#set-feedback"},
    {"WRA", "sqlplus.html#set-wrap"},
    {"WRAP", "sqlplus.html#set-wrap"},
    {"CHARWIDTH", "sqlplus.html#set-charwidth"},
    {"SCA", "sqlplus.html#set-scan"},
    {"SCAN", "sqlplus.html#set-scan"},
    {"AUTO", "sqlplus.html#set-autocommit"},
    {"AUTOCOMMIT", "sqlplus.html#set-autocommit"},
    {"EXITC", "sqlplus.html#set-exitcommit"},
    {"EXITCOMMIT", "sqlplus.html#set-exitcommit"},
    {"DECLARE", "language.html#plsql-block"},
    {"BEGIN", "language.html#plsql-block"},
    {"CREATE", "language.html#create"},
    {"PACKAGE", "language.html#stored-plsql"},
    {"PROCEDURE", "language.html#stored-plsql"},
    {"FUNCTION", "language.html#stored-plsql"},
    {"TRIGGER", "language.html#stored-plsql"},
    {"TYPE", "language.html#stored-plsql"},
    {"LIBRARY", "language.html#stored-plsql"},
    {"ALTER", "language.html#alter"},
    {"DROP", "language.html#drop"},
    {"SELECT", "language.html#dml"},
    {"INSERT", "language.html#dml"},
    {"UPDATE", "language.html#dml"},
    {"DELETE", "language.html#dml"},
    {"MERGE", "language.html#dml"},
    {"COMMIT", "language.html#transactions"},
    {"ROLLBACK", "language.html#transactions"},
    {"SAVEPOINT", "language.html#transactions"},
    {"GRANT", "language.html#other-sql"},
    {"REVOKE", "language.html#other-sql"},
    {"COMMENT", "language.html#other-sql"},
    {"TRUNCATE", "language.html#other-sql"},
}};

bool IsWordChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return IsLetter1251(c) || (byte >= '0' && byte <= '9') || c == '_' || c == '$' || c == '#';
}

}  // namespace

std::string HelpWordAt(std::string_view line, std::size_t index) {
    const std::size_t at = std::min(index, line.size());
    std::size_t begin = at;
    std::size_t end = at;
    // A caret on the "@" of "@file" or "@@file" stands on that word.
    if (at == 0 || !IsWordChar(line[at - 1])) {
        while (end < line.size() && line[end] == '@') {
            ++end;
        }
    }
    while (begin > 0 && IsWordChar(line[begin - 1])) {
        --begin;
    }
    while (end < line.size() && IsWordChar(line[end])) {
        ++end;
    }
    // "@" belongs to a word only at its start (not in USER@DATABASE).
    std::size_t marks = begin;
    while (marks > 0 && line[marks - 1] == '@') {
        --marks;
    }
    if (marks == 0 || !IsWordChar(line[marks - 1])) {
        begin = marks;
    }
    return std::string(line.substr(begin, end - begin));
}

std::string HelpTopicForKind(int32_t kind) {
    for (const TKindTopic& topic : kKindTopics) {
        if (topic.Kind == kind) {
            return "sqlplus.html#" + std::string(topic.Anchor);
        }
    }
    return {};
}

std::string HelpTopicForWord(std::string_view word) {
    const std::string upper = UpperCase1251(word);
    if (const int32_t kind = SqlPlusCommandKind(upper); kind != ckNone) {
        return HelpTopicForKind(kind);
    }
    for (const TWordTopic& topic : kWordTopics) {
        if (topic.Word == upper) {
            return std::string(topic.Topic);
        }
    }
    return {};
}

std::vector<std::string> HelpTopics() {
    std::vector<std::string> topics;
    const auto add = [&topics](std::string topic) {
        if (std::find(topics.begin(), topics.end(), topic) == topics.end()) {
            topics.push_back(std::move(topic));
        }
    };
    for (const TKindTopic& topic : kKindTopics) {
        add(HelpTopicForKind(topic.Kind));
    }
    for (const TWordTopic& topic : kWordTopics) {
        add(std::string(topic.Topic));
    }
    return topics;
}

}  // namespace quillmark
