/*
 * Works out which object a DDL statement acts on and runs the user's enabled event triggers before
 * and after it. DescribeDdlEvent reads the statement's tokens to fill the event's verb, object
 * type, owner and name. TDdlTriggers takes a snapshot of the user's event triggers when it is
 * built, so it must be built before the statement runs. FireBefore fires from that snapshot;
 * FireAfter rereads the catalog and keeps only triggers that were in the snapshot. Each body runs
 * through the given runner with the session's event and schema swapped for the call; an invalid
 * trigger is recompiled first, and errors come back as ORA-04088 unless the call was cancelled.
 */
#include "oracle/sandbox/ddl/DdlTriggers.h"

#include <algorithm>
#include <vector>

#include "oracle/sandbox/ddl/StoredCodeDdl.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// The events a trigger names, one by one ("CREATE OR ALTER").
std::vector<std::string> EventsOf(const std::string& events) {
    std::vector<std::string> list;
    std::size_t start = 0;
    for (;;) {
        // When no further " OR " is found, substr with npos takes the rest, so "CREATE OR ALTER"
        // gives "CREATE" then "ALTER", and an empty string gives one empty entry.
        const std::size_t end = events.find(" OR ", start);
        list.push_back(events.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return list;
        }
        // Skips the four characters of " OR ".
        start = end + 4;
    }
}

// Words of an object type as the classifier gives it ("PACKAGE BODY").
std::vector<std::string> WordsOf(const std::string& type) {
    std::vector<std::string> words;
    std::size_t start = 0;
    // An empty type gives no words, which makes DescribeDdlEvent return without an object name.
    while (start < type.size()) {
        const std::size_t end = type.find(' ', start);
        words.push_back(type.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? type.size() : end + 1;
    }
    return words;
}

// While a trigger's body runs: the event it fires for, and its owner's
// schema for the names it uses, as for any stored unit.
class TEventScope {
public:
    // Saves the current schema before switching, and the destructor puts it back, so it is
    // restored even when the body throws.
    TEventScope(TSessionState& session, const TDdlEvent& event, const std::string& owner)
        : session_(session), schema_(session.Schema()) {
        session_.SetDdlEvent(&event);
        session_.SetSchema(owner);
    }
    ~TEventScope() {
        session_.SetDdlEvent(nullptr);
        session_.SetSchema(schema_);
    }
    TEventScope(const TEventScope&) = delete;
    TEventScope& operator=(const TEventScope&) = delete;

private:
    TSessionState& session_;
    std::string schema_;
};

}  // namespace

TDdlEvent DescribeDdlEvent(const std::vector<TToken>& tokens, const TStatementInfo& info,
                           const std::string& schema, TSandboxCatalog& catalog) {
    TDdlEvent event;
    // With no tokens the event stays empty, and no trigger's events can match an empty verb except
    // "DDL".
    if (tokens.empty()) {
        return event;
    }
    const TToken& verb = tokens.front();
    event.SysEvent = verb.Name();
    event.ObjectType = info.ObjectType;
    // GRANT ... ON [owner.]object and RENAME object TO ...: the object as it is now.
    std::size_t objectAt = 0;
    if (verb.Is("GRANT") || verb.Is("REVOKE")) {
        // Takes the first word ON that has a token after it; if there is none, objectAt stays 0
        // and the type-word search below is used.
        for (std::size_t i = 1; i + 1 < tokens.size() && objectAt == 0; ++i) {
            if (tokens[i].Is("ON") && tokens[i].Kind == TSqlTokenKind::Word) {
                objectAt = i + 1;
            }
        }
    } else if (verb.Is("RENAME")) {
        objectAt = 1;
    }
    // For GRANT SELECT ON hr.emp TO x, objectAt is 3, giving owner hr and name emp; a bare name
    // gets the current schema as owner.
    if (objectAt != 0 && objectAt < tokens.size() && tokens[objectAt].IsName()) {
        event.ObjectOwner = schema;
        event.ObjectName = tokens[objectAt].Name();
        if (objectAt + 2 < tokens.size() && tokens[objectAt + 1].IsSymbol(".") &&
            tokens[objectAt + 2].IsName()) {
            event.ObjectOwner = tokens[objectAt].Name();
            event.ObjectName = tokens[objectAt + 2].Name();
        }
        // A type found in the catalog replaces the classifier's type; an unknown object keeps
        // info.ObjectType.
        if (const auto object = catalog.FindObject(event.ObjectOwner, event.ObjectName, nsObject)) {
            event.ObjectType = object->Type;
        }
        return event;
    }
    std::size_t typeAt = 1;
    // Only reached when the classifier gave no type and there are at least four tokens.
    if (event.ObjectType.empty() && tokens.size() > 3) {
        // TRUNCATE TABLE t, ANALYZE INDEX i, COMMENT ON TABLE t, COMMENT ON COLUMN t.c.
        const bool comment = verb.Is("COMMENT") && tokens[1].Is("ON");
        if (comment || verb.Is("TRUNCATE") || verb.Is("ANALYZE")) {
            typeAt = comment ? 2 : 1;
            const TToken& word = tokens[typeAt];
            if (word.Is("TABLE") || word.Is("INDEX") || word.Is("CLUSTER")) {
                event.ObjectType = word.Name();
            } else if (comment && word.Is("COLUMN")) {
                event.ObjectType = "TABLE";
                // [owner.]table.column: the table is the object.
                std::vector<std::string> parts;
                // Gathers dot-joined names: hr.emp.sal gives owner hr and table emp, emp.sal gives
                // the current schema and emp; a single name leaves owner and name empty.
                for (std::size_t i = typeAt + 1; i < tokens.size() && tokens[i].IsName(); i += 2) {
                    parts.push_back(tokens[i].Name());
                    if (i + 1 >= tokens.size() || !tokens[i + 1].IsSymbol(".")) {
                        break;
                    }
                }
                if (parts.size() >= 2) {
                    event.ObjectOwner = parts.size() > 2 ? parts[0] : schema;
                    event.ObjectName = parts[parts.size() - 2];
                }
                return event;
            }
        }
    }
    // The object's name follows the words of its type.
    const std::vector<std::string> words = WordsOf(event.ObjectType);
    if (words.empty()) {
        return event;
    }
    // For CREATE OR REPLACE PACKAGE BODY hr.pkg the words match at 3, the name starts at 5, and
    // the owner is hr; the loop bound keeps tokens[at] in range.
    for (std::size_t i = typeAt; i + words.size() < tokens.size(); ++i) {
        bool match = true;
        for (std::size_t w = 0; w < words.size() && match; ++w) {
            match = tokens[i + w].Kind == TSqlTokenKind::Word && tokens[i + w].Is(words[w]);
        }
        if (!match) {
            continue;
        }
        const std::size_t at = i + words.size();
        // Stops at the first match even when no name follows it.
        if (!tokens[at].IsName()) {
            return event;
        }
        event.ObjectOwner = schema;
        event.ObjectName = tokens[at].Name();
        if (at + 2 < tokens.size() && tokens[at + 1].IsSymbol(".") && tokens[at + 2].IsName()) {
            event.ObjectOwner = tokens[at].Name();
            event.ObjectName = tokens[at + 2].Name();
        }
        return event;
    }
    return event;
}

TDdlTriggers::TDdlTriggers(TSessionState& session, TSandboxResolver& resolver,
                           TTriggerBodyRunner runBody, TDdlEvent event)
    : session_(session),
      resolver_(resolver),
      runBody_(std::move(runBody)),
      event_(std::move(event)),
      found_(session.Catalog().EventTriggers(session.User())) {}

bool TDdlTriggers::Fires(const TEventTriggerRecord& trigger, const std::string& timing) const {
    // TriggerType must read exactly "BEFORE EVENT" or "AFTER EVENT"; an event of "DDL" matches any
    // verb.
    if (!trigger.Enabled || trigger.TriggerType != timing + " EVENT") {
        return false;
    }
    for (const std::string& event : EventsOf(trigger.TriggeringEvent)) {
        if (event == event_.SysEvent || event == "DDL") {
            return true;
        }
    }
    return false;
}

void TDdlTriggers::FireBefore() {
    Fire("BEFORE", found_);
}

void TDdlTriggers::FireAfter() {
    // The statement may have dropped, disabled or replaced some of them.
    std::vector<TEventTriggerRecord> now = session_.Catalog().EventTriggers(session_.User());
    // Triggers created by the statement are dropped from the list, while the current records are
    // kept, so one disabled by the statement fails Fires.
    std::erase_if(now, [this](const TEventTriggerRecord& trigger) {
        return std::none_of(found_.begin(), found_.end(), [&](const TEventTriggerRecord& before) {
            return before.Object.Id == trigger.Object.Id;
        });
    });
    Fire("AFTER", now);
}

void TDdlTriggers::Fire(const std::string& timing,
                        const std::vector<TEventTriggerRecord>& triggers) {
    for (const TEventTriggerRecord& trigger : triggers) {
        if (!Fires(trigger, timing)) {
            continue;
        }
        TObjectRecord object = trigger.Object;
        const std::string quoted = "'" + object.Owner + "." + object.Name + "'";
        if (object.Status != "VALID") {
            // An invalid trigger compiles again before it fires.
            TStoredCodeDdl(session_, resolver_, "").Compile(object);
            // Rereads the record by id; if it is gone, the old invalid copy is kept and raises
            // ORA-04098.
            object = session_.Catalog().ObjectById(object.Id).value_or(object);
            if (object.Status != "VALID") {
                throw OraError(4098, "trigger " + quoted + " is invalid and failed re-validation");
            }
        }
        try {
            // The scope lives inside the try, so the session is restored before the catch
            // rethrows; any exception stops the remaining triggers.
            const TEventScope scope(session_, event_, object.Owner);
            runBody_(object, event_);
        } catch (const EOracleError& error) {
            // Error 1013 or a pending break becomes a cancellation; other Oracle errors are
            // wrapped with the original text appended, and other exception types pass through
            // unchanged.
            if (error.ErrorCode() == 1013 || session_.BreakRequested()) {
                throw CancelledError();
            }
            throw EOracleError("ORA-04088: error during execution of trigger " + quoted +
                                   "\nORA-00604: error occurred at recursive SQL level 1\n" +
                                   error.what(),
                               4088);
        }
    }
}

}  // namespace quillmark::sandbox
