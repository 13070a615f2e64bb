#include "tests/support/ScriptedSession.h"

#include <algorithm>
#include <mutex>
#include <regex>
#include <stdexcept>

#include "base/AsciiText.h"

namespace quillmark {

namespace {

// ":" and the upper-cased name, as statement objects name their variables.
std::string BindKey(std::string_view name) {
    if (!name.empty() && name.front() == ':') {
        name.remove_prefix(1);
    }
    return ":" + ascii::Upper(name);
}

// Line breaks made LF, blanks trimmed at both ends.
std::string NormalizeSql(std::string_view sql) {
    std::string text;
    text.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '\r') {
            text += '\n';
            if (i + 1 < sql.size() && sql[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += sql[i];
        }
    }
    return std::string(ascii::Trim(text));
}

// The replies to the statements of one text or one pattern, served in turn.
struct TScriptRule {
    std::string key;  // normalized text or pattern
    std::optional<std::regex> pattern;
    std::vector<std::unique_ptr<TScriptedReply>> replies;
    std::size_t served = 0;

    TScriptedReply& Add() { return *replies.emplace_back(std::make_unique<TScriptedReply>()); }
    const TScriptedReply& Next() {
        const std::size_t index = std::min(served++, replies.size() - 1);
        return *replies[index];
    }
};

}  // namespace

struct TScriptState {
    mutable std::mutex mutex;
    std::vector<TScriptRule> exactRules;
    std::vector<TScriptRule> patternRules;
    std::unique_ptr<TScriptedReply> otherwise;
    std::deque<EOracleError> logOnFailures;
    std::deque<EOracleError> changePasswordFailures;
    std::string logOnWarning;
    std::string serverVersion =
        "Oracle Database 10g Enterprise Edition Release 10.2.0.1.0 - Production";
    std::string auditSessionId = "1";
    std::vector<std::string> aliases;
    std::vector<TExecutedStatement> executed;
    std::vector<std::string> calls;
    int sessionCount = 1;

    TScriptRule& RuleFor(std::vector<TScriptRule>& rules, std::string key) {
        const auto found = std::find_if(rules.begin(), rules.end(),
                                        [&](const TScriptRule& rule) { return rule.key == key; });
        if (found != rules.end()) {
            return *found;
        }
        return rules.emplace_back(TScriptRule{std::move(key), std::nullopt, {}, 0});
    }

    const TScriptedReply& ReplyTo(const std::string& sql) {
        for (TScriptRule& rule : exactRules) {
            if (rule.key == sql) {
                return rule.Next();
            }
        }
        for (TScriptRule& rule : patternRules) {
            if (std::regex_match(sql, *rule.pattern)) {
                return rule.Next();
            }
        }
        if (otherwise) {
            return *otherwise;
        }
        throw std::logic_error("No scripted reply for the statement: " + sql);
    }
};

// The rows of one reply, fetched in turn.
class TScriptedCursor : public TOracleCursor {
public:
    explicit TScriptedCursor(const TScriptedReply& reply) : reply_(reply) {
        for (const TOracleRow& row : reply.rows_) {
            if (row.size() != reply.columns_.size()) {
                throw std::logic_error("A scripted row has " + std::to_string(row.size()) +
                                       " values for " + std::to_string(reply.columns_.size()) +
                                       " columns");
            }
        }
    }

    int FunctionCode() const override { return reply_.functionCode_; }
    int64_t RowsProcessed() const override {
        return reply_.rowsProcessed_.value_or(static_cast<int64_t>(fetched_));
    }
    int WarningFlags() const override { return reply_.warningFlags_; }
    const std::vector<TColumnInfo>& Columns() const override { return reply_.columns_; }

    bool Fetch(TOracleRow& row) override {
        if (fetched_ >= reply_.rows_.size()) {
            return false;
        }
        const TOracleRow& source = reply_.rows_[fetched_++];
        row.clear();
        for (std::size_t i = 0; i < source.size(); ++i) {
            row.push_back(FieldValue(reply_.columns_[i], source[i]));
        }
        return true;
    }

private:
    // A text in a LOB column becomes a fresh LOB, as each fetch gives a new locator.
    static TOracleValue FieldValue(const TColumnInfo& column, const TOracleValue& value) {
        if (!IsLobType(column.DataType) || !value.IsText()) {
            return value;
        }
        const TLobType lobType = column.DataType == ftClob ? ltClob : ltBlob;
        return TOracleValue(std::make_shared<TScriptedLob>(lobType, value.AsText()));
    }

    const TScriptedReply reply_;
    std::size_t fetched_ = 0;
};

const TOracleValue& TExecutedStatement::Bind(std::string_view name) const {
    const std::string key = BindKey(name);
    for (const TOracleVariable& bind : Binds) {
        if (bind.Name == key) {
            return bind.Value;
        }
    }
    throw std::out_of_range("The statement has no bind variable " + key + ": " + Sql);
}

TScriptedSession::TScriptedSession() : TScriptedSession(std::make_shared<TScriptState>(), 0) {}

TScriptedSession::TScriptedSession(std::shared_ptr<TScriptState> state, int id)
    : state_(std::move(state)), id_(id) {}

TScriptedSession::~TScriptedSession() = default;

TScriptedReply& TScriptedSession::On(std::string_view sql) {
    std::lock_guard lock(state_->mutex);
    return state_->RuleFor(state_->exactRules, NormalizeSql(sql)).Add();
}

TScriptedReply& TScriptedSession::OnMatching(std::string_view pattern) {
    std::lock_guard lock(state_->mutex);
    TScriptRule& rule = state_->RuleFor(state_->patternRules, std::string(pattern));
    if (!rule.pattern) {
        rule.pattern.emplace(rule.key);
    }
    return rule.Add();
}

TScriptedReply& TScriptedSession::Otherwise() {
    std::lock_guard lock(state_->mutex);
    if (!state_->otherwise) {
        state_->otherwise = std::make_unique<TScriptedReply>();
    }
    return *state_->otherwise;
}

void TScriptedSession::FailNextLogOn(std::string message, int code) {
    std::lock_guard lock(state_->mutex);
    state_->logOnFailures.emplace_back(message, code);
}

void TScriptedSession::FailNextChangePassword(std::string message, int code) {
    std::lock_guard lock(state_->mutex);
    state_->changePasswordFailures.emplace_back(message, code);
}

void TScriptedSession::SetLogOnWarning(std::string warning) {
    std::lock_guard lock(state_->mutex);
    state_->logOnWarning = std::move(warning);
}

void TScriptedSession::SetServerVersion(std::string banner) {
    std::lock_guard lock(state_->mutex);
    state_->serverVersion = std::move(banner);
}

void TScriptedSession::SetAuditSessionId(std::string id) {
    std::lock_guard lock(state_->mutex);
    state_->auditSessionId = std::move(id);
}

void TScriptedSession::SetDatabaseAliases(std::vector<std::string> aliases) {
    std::lock_guard lock(state_->mutex);
    state_->aliases = std::move(aliases);
}

const std::vector<TExecutedStatement>& TScriptedSession::Executed() const {
    return state_->executed;
}

std::vector<std::string> TScriptedSession::ExecutedSql() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> texts;
    for (const TExecutedStatement& statement : state_->executed) {
        texts.push_back(statement.Sql);
    }
    return texts;
}

const std::vector<std::string>& TScriptedSession::Calls() const {
    return state_->calls;
}

std::string TScriptedSession::ClientInfo() const {
    std::lock_guard lock(state_->mutex);
    return clientInfo_;
}

std::optional<int> TScriptedSession::DbmsOutputBufferSize() const {
    std::lock_guard lock(state_->mutex);
    return dbmsOutputBufferSize_;
}

void TScriptedSession::DoLogOn() {
    std::string call = "LogOn " + LogonUsername() + "/" + LogonPassword() + "@" + LogonDatabase();
    if (ConnectMode() != cmNormal) {
        call += " AS " + std::string(ConnectModeText(ConnectMode()));
    }
    Log(call);
    std::lock_guard lock(state_->mutex);
    if (!state_->logOnFailures.empty()) {
        const EOracleError failure = state_->logOnFailures.front();
        state_->logOnFailures.pop_front();
        throw failure;
    }
    connected_ = true;
    dbmsOutputBufferSize_.reset();
    dbmsOutput_.clear();
    SetLogonWarning(state_->logOnWarning);
}

void TScriptedSession::DoLogOff() {
    Log("LogOff");
    std::lock_guard lock(state_->mutex);
    connected_ = false;
}

bool TScriptedSession::DoConnected() const {
    std::lock_guard lock(state_->mutex);
    return connected_;
}

void TScriptedSession::DoChangePassword(std::string_view username, std::string_view oldPassword,
                                        std::string_view newPassword) {
    Log("ChangePassword " + std::string(username) + " " + std::string(oldPassword) + " " +
        std::string(newPassword));
    std::lock_guard lock(state_->mutex);
    if (!state_->changePasswordFailures.empty()) {
        const EOracleError failure = state_->changePasswordFailures.front();
        state_->changePasswordFailures.pop_front();
        throw failure;
    }
}

void TScriptedSession::DoCommit() {
    Log("Commit");
}

std::string TScriptedSession::DoServerVersion() {
    Log("ServerVersion");
    std::lock_guard lock(state_->mutex);
    return state_->serverVersion;
}

void TScriptedSession::DoSetClientInfo(std::string_view clientInfo) {
    Log("SetClientInfo " + std::string(clientInfo));
    std::lock_guard lock(state_->mutex);
    clientInfo_ = std::string(clientInfo);
}

std::string TScriptedSession::DoAuditSessionId() {
    Log("AuditSessionId");
    std::lock_guard lock(state_->mutex);
    return state_->auditSessionId;
}

void TScriptedSession::DoEnableDbmsOutput(int bufferSize) {
    Log("EnableDbmsOutput " + std::to_string(bufferSize));
    std::lock_guard lock(state_->mutex);
    dbmsOutputBufferSize_ = bufferSize;
}

std::optional<std::string> TScriptedSession::DoDbmsOutputGetLine() {
    std::lock_guard lock(state_->mutex);
    if (dbmsOutput_.empty()) {
        return std::nullopt;
    }
    std::string line = std::move(dbmsOutput_.front());
    dbmsOutput_.pop_front();
    return line;
}

std::vector<std::string> TScriptedSession::DoDatabaseAliases() const {
    std::lock_guard lock(state_->mutex);
    return state_->aliases;
}

std::unique_ptr<TOracleSession> TScriptedSession::DoCreateSession() const {
    std::lock_guard lock(state_->mutex);
    const int id = state_->sessionCount++;
    return std::unique_ptr<TOracleSession>(new TScriptedSession(state_, id));
}

std::shared_ptr<TLobLocator> TScriptedSession::DoCreateLobLocator(TLobType lobType) {
    return std::make_shared<TScriptedLob>(lobType);
}

std::unique_ptr<TOracleCursor> TScriptedSession::DoExecute(std::string_view text,
                                                           std::vector<TOracleVariable>& binds) {
    Log("Execute " + std::string(text));
    std::unique_lock lock(state_->mutex);
    state_->executed.push_back(TExecutedStatement{id_, std::string(text), binds});
    const TScriptedReply& reply = state_->ReplyTo(NormalizeSql(text));
    if (reply.waitsForBreak_) {
        breakSignal_.wait(lock, [this] { return breakRequested_; });
        breakRequested_ = false;
        throw EOracleError("ORA-01013: user requested cancel of current operation", 1013);
    }
    if (reply.error_) {
        throw *reply.error_;
    }
    for (const auto& [name, value] : reply.assignments_) {
        const std::string key = BindKey(name);
        const auto bind = std::find_if(binds.begin(), binds.end(),
                                       [&](const TOracleVariable& v) { return v.Name == key; });
        if (bind == binds.end()) {
            throw std::logic_error("The scripted statement assigns " + key +
                                   ", which it does not bind: " + std::string(text));
        }
        if (bind->Type == vtClob && bind->Value.IsLob()) {
            TLobLocator& lob = *bind->Value.AsLob();
            if (lob.IsNull()) {
                lob.CreateTemporary();
            }
            lob.Trim(0);
            lob.Write(1, value.AsText());
        } else {
            bind->Value = value;
        }
    }
    if (dbmsOutputBufferSize_) {
        dbmsOutput_.insert(dbmsOutput_.end(), reply.outputLines_.begin(), reply.outputLines_.end());
    }
    return std::make_unique<TScriptedCursor>(reply);
}

void TScriptedSession::DoBreak() {
    Log("Break");
    std::lock_guard lock(state_->mutex);
    breakRequested_ = true;
    breakSignal_.notify_all();
}

void TScriptedSession::Log(const std::string& call) const {
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back(id_ == 0 ? call : "#" + std::to_string(id_) + " " + call);
}

void PrintTo(const TOracleValue& value, std::ostream* out) {
    if (value.IsNull()) {
        *out << "Null";
    } else if (value.IsLob()) {
        *out << "LOB \"" << value.AsText() << '"';
    } else {
        *out << '"' << value.AsText() << '"';
    }
}

}  // namespace quillmark
