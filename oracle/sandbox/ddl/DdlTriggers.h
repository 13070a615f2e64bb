// The triggers on the DDL of a schema or of the whole database: which ones
// a DDL statement fires and firing them. BEFORE triggers run before the
// statement takes effect, AFTER triggers once it has, both in the
// statement's own transaction: an error in a body fails the statement
// with ORA-04088 and undoes it; an invalid trigger that does not compile
// again fails it with ORA-04098.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "oracle/sandbox/catalog/SandboxCatalog.h"
#include "oracle/sandbox/sql/SqlTokenizer.h"
#include "oracle/sandbox/sql/StatementClassifier.h"
#include "oracle/sandbox/state/DdlEvent.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

// Runs a trigger's body for an event; raises EOracleError as a PL/SQL
// block does.
using TTriggerBodyRunner = std::function<void(const TObjectRecord&, const TDdlEvent&)>;

// The event a DDL statement is: its verb and the object it names (the
// dictionary tells the type of a granted or renamed object).
TDdlEvent DescribeDdlEvent(const std::vector<TToken>& tokens, const TStatementInfo& info,
                           const std::string& schema, TSandboxCatalog& catalog);

class TDdlTriggers {
public:
    // Finds the triggers on the session user's schema and on the database.
    TDdlTriggers(TSessionState& session, TSandboxResolver& resolver, TTriggerBodyRunner runBody,
                 TDdlEvent event);

    // Before the statement takes effect.
    void FireBefore();
    // After it: the triggers the statement found that are still there
    // (the statement's own new trigger does not fire for it).
    void FireAfter();

private:
    void Fire(const std::string& timing, const std::vector<TEventTriggerRecord>& triggers);
    bool Fires(const TEventTriggerRecord& trigger, const std::string& timing) const;

    TSessionState& session_;
    TSandboxResolver& resolver_;
    TTriggerBodyRunner runBody_;
    TDdlEvent event_;
    std::vector<TEventTriggerRecord> found_;
};

}  // namespace quillmark::sandbox
