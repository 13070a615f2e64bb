/*
 * Gathers the compiled units (views, stored code, triggers and types) of one schema or of every
 * user, keeping only those not VALID unless all is set. It orders them so each comes after the
 * units of the same set that it references, and recompiles them in one session DDL run. Views go
 * to TViewDdl, the rest to TStoredCodeDdl, each built with empty statement text because only
 * stored units are compiled.
 */
#include "oracle/sandbox/ddl/Recompiler.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "oracle/sandbox/ddl/StoredCodeDdl.h"
#include "oracle/sandbox/ddl/ViewDdl.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

namespace {

bool IsCompiled(const std::string& type) {
    return type == "VIEW" || type == "PROCEDURE" || type == "FUNCTION" || type == "PACKAGE" ||
           type == "PACKAGE BODY" || type == "TRIGGER" || type == "TYPE" || type == "TYPE BODY";
}

}  // namespace

int RecompileUnits(TSessionState& session, TSandboxResolver& resolver, const std::string& owner,
                   bool all) {
    int compiled = 0;
    session.RunDdl([&] {
        TSandboxCatalog& catalog = session.Catalog();
        std::vector<std::string> owners;
        if (owner.empty()) {
            owners = catalog.UserNames();
        } else {
            owners.push_back(owner);
        }
        // Keyed by object id, so the depth-first walk starts from units in ascending id order.
        std::map<int64_t, TObjectRecord> units;
        for (const std::string& name : owners) {
            for (const TObjectRecord& object : catalog.ObjectsOf(name)) {
                if (IsCompiled(object.Type) && (all || object.Status != "VALID")) {
                    units.emplace(object.Id, object);
                }
            }
        }
        // Depth first: what a unit references is compiled before it.
        std::vector<TObjectRecord> order;
        std::set<int64_t> visited;
        std::function<void(int64_t)> visit = [&](int64_t id) {
            // A unit already reached returns at once, which also ends the recursion on a reference
            // cycle; the cycle's units then come out in the order they were reached.
            if (!visited.insert(id).second) {
                return;
            }
            for (int64_t referenced : catalog.References(id)) {
                // Only references inside the chosen set are followed, so a valid unit outside it
                // is not compiled again.
                if (units.count(referenced) > 0) {
                    visit(referenced);
                }
            }
            order.push_back(units.at(id));
        };
        for (const auto& unit : units) {
            visit(unit.first);
        }
        TStoredCodeDdl code(session, resolver, "");
        TViewDdl views(session, resolver, "");
        for (const TObjectRecord& unit : order) {
            if (unit.Type == "VIEW") {
                views.Recompile(unit);
            } else {
                code.Compile(unit);
            }
            // Counts each unit handed to a compiler, including one that ends up INVALID with
            // errors.
            ++compiled;
        }
    });
    return compiled;
}

}  // namespace quillmark::sandbox
