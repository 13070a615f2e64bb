/*
 * Translates SQLite's query plan rows into a tree of Oracle-style plan steps. MapQueryPlan links
 * the rows into nodes by parent id, and TPlanMapper::MapLevel reads one level of siblings by the
 * prefix of each row's detail: scans and searches become table, index or view steps joined
 * left-deep, materialised and co-routine subqueries are kept by name for later view references,
 * compound queries and filter subqueries are mapped by fresh mappers, and temp B-tree rows add
 * SORT steps on top. TPlanObjects supplies the tables, indexes and row counts that turn SQLite
 * names into Oracle objects.
 */
#include "oracle/sandbox/PlanSteps.h"

#include <map>
#include <memory>
#include <string_view>

#include "base/AsciiText.h"

namespace quillmark::sandbox {

namespace {

// Row points into the caller's rows and Children into the std::map of MapQueryPlan, whose elements
// keep their addresses as more are added; both must outlive the mapping.
struct TNode {
    const TSqlitePlanRow* Row = nullptr;
    std::vector<const TNode*> Children;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

TPlanStep Step(std::string operation, std::string options = {}) {
    TPlanStep step;
    step.Operation = std::move(operation);
    step.Options = std::move(options);
    return step;
}

TPlanStep Over(std::string operation, std::string options, TPlanStep child) {
    TPlanStep step = Step(std::move(operation), std::move(options));
    step.Children.push_back(std::move(child));
    return step;
}

// «SCAN name [USING ...]» or «SEARCH name USING ... (terms)», taken apart.
struct TAccess {
    bool Search = false;
    std::string Name;
    std::string Using;  // what follows USING, without the terms
    std::string Terms;  // inside the parentheses
};

TAccess ParseAccess(std::string_view detail) {
    TAccess access;
    access.Search = StartsWith(detail, "SEARCH ");
    std::string_view rest = detail.substr(access.Search ? 7 : 5);
    // Example: «SEARCH t USING INDEX i (a=? AND b>?)» gives Search true, Name t, Using «INDEX i»
    // and Terms «a=? AND b>?»; terms are taken only when the detail ends in «)».
    const std::size_t terms = rest.find(" (");
    if (terms != std::string_view::npos && rest.back() == ')') {
        access.Terms = std::string(rest.substr(terms + 2, rest.size() - terms - 3));
        rest = rest.substr(0, terms);
    }
    const std::size_t usingAt = rest.find(" USING ");
    if (usingAt != std::string_view::npos) {
        access.Using = std::string(rest.substr(usingAt + 7));
        rest = rest.substr(0, usingAt);
    }
    access.Name = std::string(rest);
    return access;
}

// How many of the index's leading columns the terms fix with «=».
std::size_t EqualityTerms(const std::string& terms) {
    // Counts each «=?» not preceded by <, > or !, so «a=? AND b=? AND c>=?» counts 2.
    std::size_t count = 0;
    for (std::size_t at = terms.find("=?"); at != std::string::npos;
         at = terms.find("=?", at + 2)) {
        if (at == 0 || (terms[at - 1] != '>' && terms[at - 1] != '<' && terms[at - 1] != '!')) {
            ++count;
        }
    }
    return count;
}

class TPlanMapper {
public:
    explicit TPlanMapper(TPlanObjects& objects) : objects_(objects) {}

    std::optional<TPlanStep> MapLevel(const std::vector<const TNode*>& children);

private:
    TPlanStep MapAccess(const TAccess& access);
    TPlanStep MapTableAccess(const TAccess& access, const TPlanSource& table);
    TPlanStep MapCompound(const TNode& node);
    TPlanStep TableStep(std::string options, const TPlanSource& table, bool withCardinality);

    TPlanObjects& objects_;
    // Subqueries SQLite materialises or runs as co-routines, by name.
    std::map<std::string, TPlanStep> views_;
};

TPlanStep TPlanMapper::TableStep(std::string options, const TPlanSource& table,
                                 bool withCardinality) {
    TPlanStep step = Step("TABLE ACCESS", std::move(options));
    step.ObjectOwner = table.Owner;
    step.ObjectName = table.Name;
    step.ObjectType = "TABLE";
    if (withCardinality) {
        step.Cardinality = objects_.RowCount(table);
    }
    return step;
}

TPlanStep TPlanMapper::MapTableAccess(const TAccess& access, const TPlanSource& table) {
    const std::string& how = access.Using;
    if (how.empty() || StartsWith(how, "AUTOMATIC")) {
        // An automatic index is SQLite's way of hashing the inner table of a join.
        return TableStep("FULL", table, true);
    }
    // A rowid lookup reads one table row with no index step and no row count.
    if (StartsWith(how, "INTEGER PRIMARY KEY")) {
        return TableStep("BY USER ROWID", table, false);
    }
    // Using reads «INDEX name» or «COVERING INDEX name»; cutting the 6- or 15-character prefix
    // leaves SQLite's index name, which stays the step's name when FindIndex finds no match.
    const bool covering = StartsWith(how, "COVERING INDEX ");
    const std::string sqliteIndex = how.substr(covering ? 15 : 6);
    TPlanStep index = Step("INDEX");
    index.ObjectOwner = table.Owner;
    index.ObjectName = sqliteIndex;
    index.ObjectType = "INDEX";
    bool unique = false;
    if (const auto found = objects_.FindIndex(table, sqliteIndex)) {
        index.ObjectOwner = found->Owner;
        index.ObjectName = found->Name;
        if (found->Unique) {
            index.ObjectType = "INDEX (UNIQUE)";
            // A unique index counts as a unique scan only when every one of its columns is fixed
            // by equality, e.g. two =? terms on a two-column index; fewer make it a range scan.
            unique = access.Search && found->ColumnCount > 0 &&
                     EqualityTerms(access.Terms) >= found->ColumnCount;
        }
    }
    if (!access.Search) {
        index.Options = "FULL SCAN";
    } else if (unique) {
        index.Options = "UNIQUE SCAN";
        index.Cardinality = 1;
    } else {
        index.Options = "RANGE SCAN";
    }
    // A covering index answers alone; otherwise the table is reached BY INDEX ROWID above the
    // index and takes its cardinality, 1 on a unique scan.
    if (covering) {
        return index;
    }
    TPlanStep byRowid = TableStep("BY INDEX ROWID", table, false);
    byRowid.Cardinality = index.Cardinality;
    byRowid.Children.push_back(std::move(index));
    return byRowid;
}

TPlanStep TPlanMapper::MapAccess(const TAccess& access) {
    // SQLite's constant-row scan is shown as FAST DUAL.
    if (!access.Search && access.Name == "CONSTANT ROW") {
        return Step("FAST DUAL");
    }
    if (const TPlanSource* table = objects_.FindSource(access.Name)) {
        return MapTableAccess(access, *table);
    }
    // A name that is no known source must be a view materialised earlier at this level or else a
    // dictionary view, so the MATERIALIZE or CO-ROUTINE row has to come before the scan of it.
    TPlanStep view = Step("VIEW");
    view.ObjectName = access.Name;
    const auto found = views_.find(access.Name);
    if (found != views_.end() && found->second.Operation == "FAST DUAL") {
        // DUAL is a view of one constant row.
        return found->second;
    }
    if (found != views_.end()) {
        view.Children.push_back(found->second);
    } else {
        // A dictionary table behind a dictionary view.
        view.Operation = "FIXED TABLE";
        view.Options = "FULL";
        view.ObjectOwner = "SYS";
        view.ObjectName = ascii::Upper(access.Name);
        view.ObjectType = "TABLE (FIXED)";
    }
    return view;
}

TPlanStep TPlanMapper::MapCompound(const TNode& node) {
    // LEFT-MOST SUBQUERY, then one child per further member named by its operator.
    std::vector<TPlanStep> members;
    // The default is UNION-ALL; an INTERSECT or EXCEPT member overrides it, the last one seen
    // winning, and any «UNION USING» member puts SORT UNIQUE on top.
    std::string operation = "UNION-ALL";
    bool unique = false;
    for (const TNode* member : node.Children) {
        const std::string& detail = member->Row->Detail;
        if (StartsWith(detail, "UNION USING")) {
            unique = true;
        } else if (StartsWith(detail, "INTERSECT")) {
            operation = "INTERSECTION";
        } else if (StartsWith(detail, "EXCEPT")) {
            operation = "MINUS";
        }
        // Each member gets its own mapper, so views named inside one member are not seen by
        // another; a member with no access step is dropped.
        TPlanMapper inner(objects_);
        if (auto step = inner.MapLevel(member->Children)) {
            members.push_back(std::move(*step));
        }
    }
    TPlanStep compound = Step(operation);
    compound.Children = std::move(members);
    return unique ? Over("SORT", "UNIQUE", std::move(compound)) : compound;
}

std::optional<TPlanStep> TPlanMapper::MapLevel(const std::vector<const TNode*>& children) {
    // accesses and hashed are pushed together, so hashed[i] tells whether accesses[i] used an
    // automatic index.
    std::vector<TPlanStep> accesses;
    std::vector<bool> hashed;
    std::vector<TPlanStep> subqueries;
    std::optional<TPlanStep> compound;
    bool orderBy = false;
    bool groupBy = false;
    bool distinct = false;
    for (const TNode* child : children) {
        const std::string& detail = child->Row->Detail;
        if (StartsWith(detail, "SCAN ") || StartsWith(detail, "SEARCH ")) {
            const TAccess access = ParseAccess(detail);
            hashed.push_back(StartsWith(access.Using, "AUTOMATIC"));
            accesses.push_back(MapAccess(access));
        } else if (StartsWith(detail, "MATERIALIZE ") || StartsWith(detail, "CO-ROUTINE ")) {
            // The name is everything after the first word, so «MATERIALIZE v» is stored under v; a
            // subquery with no access step is stored as FAST DUAL.
            const std::string name = detail.substr(detail.find(' ') + 1);
            TPlanMapper inner(objects_);
            auto step = inner.MapLevel(child->Children);
            views_[name] = step ? std::move(*step) : Step("FAST DUAL");
        } else if (StartsWith(detail, "USE TEMP B-TREE FOR GROUP BY")) {
            groupBy = true;
        } else if (StartsWith(detail, "USE TEMP B-TREE FOR DISTINCT")) {
            distinct = true;
        } else if (detail.find("ORDER BY") != std::string::npos &&
                   StartsWith(detail, "USE TEMP B-TREE")) {
            orderBy = true;
        } else if (StartsWith(detail, "COMPOUND QUERY")) {
            compound = MapCompound(*child);
        } else if (StartsWith(detail, "MULTI-INDEX OR")) {
            // Each OR branch is mapped by this same mapper, so it sees this level's views, and the
            // branches join the level as one non-hashed access.
            TPlanStep concatenation = Step("CONCATENATION");
            for (const TNode* branch : child->Children) {
                if (auto step = MapLevel(branch->Children)) {
                    concatenation.Children.push_back(std::move(*step));
                }
            }
            hashed.push_back(false);
            accesses.push_back(std::move(concatenation));
        } else if (detail.find("SUBQUERY") != std::string::npos) {
            TPlanMapper inner(objects_);
            if (auto step = inner.MapLevel(child->Children)) {
                subqueries.push_back(std::move(*step));
            }
        }
        // Bloom filters, IN-operator indexes and the like add no step.
    }
    // Left-deep joins: the compound, or else the first access, starts the body and each later
    // access joins it, so accesses A, B (automatic) and C give NESTED LOOPS(HASH JOIN(A, B), C).
    std::optional<TPlanStep> body = std::move(compound);
    for (std::size_t i = 0; i < accesses.size(); ++i) {
        if (!body) {
            body = std::move(accesses[i]);
            continue;
        }
        TPlanStep join = Step(hashed[i] ? "HASH JOIN" : "NESTED LOOPS");
        join.Children.push_back(std::move(*body));
        join.Children.push_back(std::move(accesses[i]));
        body = std::move(join);
    }
    // A level with no access and no compound yields nothing, dropping any subqueries and sorts it
    // found.
    if (!body) {
        return std::nullopt;
    }
    // Wrappers nest in a fixed order, FILTER innermost and SORT ORDER BY outermost, whatever order
    // SQLite listed their rows in.
    if (!subqueries.empty()) {
        TPlanStep filter = Over("FILTER", {}, std::move(*body));
        for (TPlanStep& subquery : subqueries) {
            filter.Children.push_back(std::move(subquery));
        }
        body = std::move(filter);
    }
    if (groupBy) {
        body = Over("SORT", "GROUP BY", std::move(*body));
    }
    if (distinct) {
        body = Over("SORT", "UNIQUE", std::move(*body));
    }
    if (orderBy) {
        body = Over("SORT", "ORDER BY", std::move(*body));
    }
    return body;
}

}  // namespace

std::optional<TPlanStep> MapQueryPlan(const std::vector<TSqlitePlanRow>& rows,
                                      TPlanObjects& objects) {
    // The first pass creates every node so a child listed before its parent still finds it; a
    // Parent of 0 or an unknown id puts the row at the top level, and siblings keep the order of
    // rows.
    std::map<int, TNode> nodes;
    std::vector<const TNode*> top;
    for (const TSqlitePlanRow& row : rows) {
        nodes[row.Id].Row = &row;
    }
    for (const TSqlitePlanRow& row : rows) {
        const TNode* node = &nodes[row.Id];
        const auto parent = nodes.find(row.Parent);
        if (row.Parent == 0 || parent == nodes.end()) {
            top.push_back(node);
        } else {
            parent->second.Children.push_back(node);
        }
    }
    TPlanMapper mapper(objects);
    return mapper.MapLevel(top);
}

}  // namespace quillmark::sandbox
