// Turns SQLite's query plan (EXPLAIN QUERY PLAN) of a translated statement
// into the steps of an Oracle execution plan: table and index accesses,
// joins, sorts, views and set operations, as PLAN_TABLE shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oracle/sandbox/sql/SqlTranslator.h"

namespace quillmark::sandbox {

// One row of EXPLAIN QUERY PLAN.
struct TSqlitePlanRow {
    int Id = 0;
    int Parent = 0;
    std::string Detail;
};

// One step of an Oracle plan and the steps it reads from, in order.
struct TPlanStep {
    std::string Operation;
    std::string Options;
    std::string ObjectOwner;
    std::string ObjectName;
    std::string ObjectType;
    std::optional<int64_t> Cardinality;
    std::vector<TPlanStep> Children;
};

// What the mapping needs to know about the objects the plan names.
class TPlanObjects {
public:
    struct TIndex {
        std::string Owner;
        std::string Name;
        bool Unique = false;
        std::size_t ColumnCount = 0;
    };

    virtual ~TPlanObjects() = default;
    // The table SQLite's plan names Alias; null for a view or a subquery.
    virtual const TPlanSource* FindSource(const std::string& alias) const = 0;
    // The rows the table holds now.
    virtual std::optional<int64_t> RowCount(const TPlanSource& table) = 0;
    // The index of the table SQLite calls SqliteName.
    virtual std::optional<TIndex> FindIndex(const TPlanSource& table,
                                            const std::string& sqliteName) = 0;
};

// The plan of one query or DML statement below its statement step; nothing
// when SQLite reads no table (INSERT ... VALUES).
std::optional<TPlanStep> MapQueryPlan(const std::vector<TSqlitePlanRow>& rows,
                                      TPlanObjects& objects);

}  // namespace quillmark::sandbox
