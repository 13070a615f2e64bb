// SQLite's query plans as Oracle's plan steps, for plan shapes the sandbox's
// own statements rarely produce.
#include <gtest/gtest.h>

#include "oracle/sandbox/plan/PlanSteps.h"

namespace quillmark::sandbox {
namespace {

// Two tables, EMP (with the unique index PK_EMP of one column and the index
// EMP_DEPT) and DEPT, each of 3 rows.
class TFakeObjects : public TPlanObjects {
public:
    // Matches the alias exactly, including case. An alias not in sources_, such as the dictionary
    // case's 'o', gets nullptr.
    const TPlanSource* FindSource(const std::string& alias) const override {
        for (const TPlanSource& source : sources_) {
            if (source.Alias == alias) {
                return &source;
            }
        }
        return nullptr;
    }
    // Every table reports 3 rows, so a full scan's cardinality is 3.
    std::optional<int64_t> RowCount(const TPlanSource&) override { return 3; }
    // Only PK_EMP (unique) and EMP_DEPT (not unique) are known, each with one column. SQLite's
    // automatic indexes and sqlite_autoindex_DEPT_1 get nullopt.
    std::optional<TIndex> FindIndex(const TPlanSource& table,
                                    const std::string& sqliteName) override {
        if (sqliteName == "PK_EMP") {
            return TIndex{table.Owner, "PK_EMP", true, 1};
        }
        if (sqliteName == "EMP_DEPT") {
            return TIndex{table.Owner, "EMP_DEPT", false, 1};
        }
        return std::nullopt;
    }

private:
    // Both E and EMP point at the same EMP table, so plans can use either alias.
    std::vector<TPlanSource> sources_{{"E", "SCOTT", "EMP", "\"@SCOTT\".\"EMP\"", 1},
                                      {"EMP", "SCOTT", "EMP", "\"@SCOTT\".\"EMP\"", 1},
                                      {"D", "SCOTT", "DEPT", "\"@SCOTT\".\"DEPT\"", 2}};
};

// The steps in pre-order as «depth:operation options object».
void Flatten(const TPlanStep& step, int depth, std::vector<std::string>& lines) {
    // Options and the object name are appended only when they are not empty, so a HASH JOIN line
    // is just the depth and the operation.
    std::string line = std::to_string(depth) + ":" + step.Operation;
    if (!step.Options.empty()) {
        line += " " + step.Options;
    }
    if (!step.ObjectName.empty()) {
        line += " " + step.ObjectName;
    }
    lines.push_back(line);
    for (const TPlanStep& child : step.Children) {
        Flatten(child, depth + 1, lines);
    }
}

// Each row carries two numbers and SQLite's plan text; the second number names the parent row, for
// example 0 for top-level rows. The expected steps are given as depth:text in pre-order.
TEST(PlanStepsTest, SqlitePlansMapToOracleSteps) {
    struct TCase {
        const char* What;
        std::vector<TSqlitePlanRow> Rows;
        std::vector<std::string> Steps;
    };
    // A partial key on the unique PK_EMP becomes a range scan, while equality on its one column
    // becomes a unique scan. An ORDER BY sort sits above a GROUP BY sort, and a UNION becomes SORT
    // UNIQUE over UNION-ALL.
    const TCase cases[] = {
        {"covering index scan",
         {{2, 0, "SCAN EMP USING COVERING INDEX EMP_DEPT"}},
         {"0:INDEX FULL SCAN EMP_DEPT"}},
        {"range scan on a unique index with a partial key",
         {{2, 0, "SEARCH E USING INDEX PK_EMP (EMPNO>?)"}},
         {"0:TABLE ACCESS BY INDEX ROWID EMP", "1:INDEX RANGE SCAN PK_EMP"}},
        {"rowid access",
         {{2, 0, "SEARCH E USING INTEGER PRIMARY KEY (rowid=?)"}},
         {"0:TABLE ACCESS BY USER ROWID EMP"}},
        {"hash join through an automatic index",
         {{2, 0, "SCAN E"}, {3, 0, "SEARCH D USING AUTOMATIC COVERING INDEX (DEPTNO=?)"}},
         {"0:HASH JOIN", "1:TABLE ACCESS FULL EMP", "1:TABLE ACCESS FULL DEPT"}},
        {"group by and order by",
         {{2, 0, "SCAN E"},
          {4, 0, "USE TEMP B-TREE FOR GROUP BY"},
          {5, 0, "USE TEMP B-TREE FOR ORDER BY"}},
         {"0:SORT ORDER BY", "1:SORT GROUP BY", "2:TABLE ACCESS FULL EMP"}},
        {"distinct",
         {{2, 0, "SCAN E"}, {4, 0, "USE TEMP B-TREE FOR DISTINCT"}},
         {"0:SORT UNIQUE", "1:TABLE ACCESS FULL EMP"}},
        {"materialised view",
         {{2, 0, "MATERIALIZE V"}, {3, 2, "SCAN D"}, {9, 0, "SCAN V"}},
         {"0:VIEW V", "1:TABLE ACCESS FULL DEPT"}},
        {"subqueries under a filter",
         {{2, 0, "SCAN E"},
          {5, 0, "CORRELATED SCALAR SUBQUERY 1"},
          {6, 5, "SEARCH D USING INDEX sqlite_autoindex_DEPT_1 (DEPTNO=?)"}},
         {"0:FILTER", "1:TABLE ACCESS FULL EMP", "1:TABLE ACCESS BY INDEX ROWID DEPT",
          "2:INDEX RANGE SCAN sqlite_autoindex_DEPT_1"}},
        {"union",
         {{1, 0, "COMPOUND QUERY"},
          {2, 1, "LEFT-MOST SUBQUERY"},
          {3, 2, "SCAN E"},
          {7, 1, "UNION USING TEMP B-TREE"},
          {8, 7, "SCAN D"}},
         {"0:SORT UNIQUE", "1:UNION-ALL", "2:TABLE ACCESS FULL EMP", "2:TABLE ACCESS FULL DEPT"}},
        {"minus",
         {{1, 0, "COMPOUND QUERY"},
          {2, 1, "LEFT-MOST SUBQUERY"},
          {3, 2, "SCAN E"},
          {7, 1, "EXCEPT USING TEMP B-TREE"},
          {8, 7, "SCAN D"}},
         {"0:MINUS", "1:TABLE ACCESS FULL EMP", "1:TABLE ACCESS FULL DEPT"}},
        {"or over two indexes",
         {{1, 0, "MULTI-INDEX OR"},
          {2, 1, "INDEX 1"},
          {3, 2, "SEARCH EMP USING INDEX PK_EMP (EMPNO=?)"},
          {5, 1, "INDEX 2"},
          {6, 5, "SEARCH EMP USING INDEX EMP_DEPT (DEPTNO=?)"}},
         {"0:CONCATENATION", "1:TABLE ACCESS BY INDEX ROWID EMP", "2:INDEX UNIQUE SCAN PK_EMP",
          "1:TABLE ACCESS BY INDEX ROWID EMP", "2:INDEX RANGE SCAN EMP_DEPT"}},
        {"dictionary table", {{2, 0, "SCAN o"}}, {"0:FIXED TABLE FULL O"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        // Each case gets a fresh objects fake.
        TFakeObjects objects;
        const std::optional<TPlanStep> plan = MapQueryPlan(test.Rows, objects);
        ASSERT_TRUE(plan.has_value());
        std::vector<std::string> steps;
        Flatten(*plan, 0, steps);
        EXPECT_EQ(steps, test.Steps);
    }
}

// Cardinality is set only where it is known. A full scan takes the fake's 3 rows, and equality on
// the unique index gives 1, with INDEX (UNIQUE) on the index step. A range scan on EMP_DEPT has no
// cardinality, and an empty plan maps to nullopt.
TEST(PlanStepsTest, CardinalitiesAreKnownForFullAndUniqueScans) {
    TFakeObjects objects;
    const auto full = MapQueryPlan({{2, 0, "SCAN E"}}, objects);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->Cardinality, 3);
    const auto unique = MapQueryPlan({{2, 0, "SEARCH E USING INDEX PK_EMP (EMPNO=?)"}}, objects);
    ASSERT_TRUE(unique.has_value());
    EXPECT_EQ(unique->Cardinality, 1);
    EXPECT_EQ(unique->Children.at(0).ObjectType, "INDEX (UNIQUE)");
    const auto range = MapQueryPlan({{2, 0, "SEARCH E USING INDEX EMP_DEPT (DEPTNO=?)"}}, objects);
    ASSERT_TRUE(range.has_value());
    EXPECT_FALSE(range->Cardinality.has_value());
    EXPECT_FALSE(MapQueryPlan({}, objects).has_value());
}

}  // namespace
}  // namespace quillmark::sandbox
