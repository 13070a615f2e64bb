// The compiler front of the sandbox's stored code: checks one stored unit
// (procedure, function, package, package body, trigger, type, type body,
// library) as Oracle compiles it and lists what DBA_ERRORS would show and
// which database objects the unit depends on. Pure: the database is reached
// only through TObjectLookup.
#pragma once

#include <string>
#include <vector>

namespace quillmark::sandbox {

// One compilation error as DBA_ERRORS shows it: line and column 1-based
// within the stored source (0/0 for errors about the whole unit), and the
// text ("PLS-00103: Encountered the symbol ..."; PLS-00103 texts span several
// lines, as Oracle's do). A text that starts with "ORA-" (no "PL/SQL: "
// prefix) is an error of the CREATE statement itself: Oracle does not create
// the object at all (a trigger on a table that does not exist).
struct TUnitError {
    int Line = 0;
    int Position = 0;
    std::string Text;
};

// A database object the unit uses, as the unit names it: upper case (quoted
// names as written), Owner empty when the unit does not qualify the name.
struct TUnitReference {
    std::string Owner;
    std::string Name;
    bool operator==(const TUnitReference&) const = default;
};

enum class TUnitKind {
    Procedure,
    Function,
    Package,
    PackageBody,
    Trigger,
    Type,
    TypeBody,
    Library
};

struct TUnitCheckResult {
    std::vector<TUnitError> Errors;
    std::vector<TUnitReference> References;
};

// What the checker needs to know about the database.
class TObjectLookup {
public:
    virtual ~TObjectLookup() = default;
    // The object's type ("TABLE", "VIEW", "PACKAGE", "SEQUENCE", "SYNONYM", ...)
    // or empty when it does not exist. Unqualified names in the unit are asked
    // for with the unit's owner and then with the owner "PUBLIC".
    virtual std::string ObjectType(const std::string& owner, const std::string& name) const = 0;
    // The stored source of an object, one entry per line, as CheckUnit takes it
    // ("PACKAGE", "TYPE"): a package body is compared with its package, a type
    // body with its type. Empty when unknown; the checker then skips that
    // comparison and is lenient with names the body may have taken from it.
    virtual std::vector<std::string> Source(const std::string& owner, const std::string& name,
                                            const std::string& type) const {
        (void)owner;
        (void)name;
        (void)type;
        return {};
    }
};

// SourceLines: the unit's text as stored in DBA_SOURCE, from the unit kind
// word on ("PROCEDURE p IS ...", "PACKAGE BODY pkg AS ..."), without
// CREATE [OR REPLACE], one entry per line (a trailing line break in an entry
// is ignored). Windows-1251 text. Never throws; errors come back in Errors,
// ordered as Oracle numbers them (by line and position).
TUnitCheckResult CheckUnit(TUnitKind kind, const std::string& owner, const std::string& name,
                           const std::vector<std::string>& sourceLines,
                           const TObjectLookup& lookup);

// An anonymous block ([DECLARE ...] BEGIN ... END;) as a session sends it:
// the checks of a stored unit's body, names resolved in Owner's schema.
TUnitCheckResult CheckAnonymousBlock(const std::string& owner,
                                     const std::vector<std::string>& sourceLines,
                                     const TObjectLookup& lookup);

}  // namespace quillmark::sandbox
