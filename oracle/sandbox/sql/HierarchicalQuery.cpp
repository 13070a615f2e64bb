// Hierarchical queries (START WITH ... CONNECT BY) as recursive common
// table expressions that walk the rows depth first.
#include "oracle/sandbox/sql/SqlTranslator.h"

#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/sql/TranslatorInternals.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

using namespace translator;

// Writes a block with START WITH/CONNECT BY as a SELECT over recursive common tables. QM$S numbers
// the source rows. QM$H holds the anchor rows and then each row joined to its PRIOR row, carrying
// level, path, one column per collected extra and one per ORDER SIBLINGS BY key. The block's
// select list, WHERE, GROUP BY and HAVING are then written over QM$H under the source's alias.
// Only one table or subquery may stand in FROM.
void TSqlTranslator::WriteHierarchicalBlock(TWriter& out, const TQueryBlock& block, bool topLevel) {
    if (block.From.size() != 1 || block.From[0]->Kind == TTableRefKind::Join) {
        throw OraError(3001,
                       "unimplemented feature: a hierarchical query over several tables is not "
                       "supported by the sandbox",
                       block.Pos.Line, block.Pos.Column);
    }
    // hierarchy_ points at the block being written, so a hierarchical block met while another one
    // is being written is refused.
    if (hierarchy_ != nullptr) {
        throw NotSupported("a hierarchical query inside a CONNECT BY condition");
    }
    const TTableRef& ref = *block.From[0];
    THierarchy hierarchy;
    // A source with no exposed name, such as an unaliased subquery, gets QM$SOURCE, so the outer
    // query and the common tables can still qualify its columns.
    const std::string exposed = ExposedName(ref).empty() ? "QM$SOURCE" : ExposedName(ref);
    hierarchy.Alias = QuoteIdentifier(exposed);
    // Collect the calls that become columns of the hierarchy.
    auto collect = [&](const TExpr& e) {
        Walk(e, [&](const TExpr& node) {
            // SYS_CONNECT_BY_PATH and CONNECT_BY_ROOT nodes in the select list, WHERE and GROUP BY
            // become extra columns. ExtraIndex finds a node already taken by its address, so each
            // node is added once and the i-th one becomes QM$Xi.
            const bool path = node.Kind == TSqlExprKind::Function && node.Parts.size() == 1 &&
                              node.Parts[0].Name == "SYS_CONNECT_BY_PATH";
            const bool root = node.Kind == TSqlExprKind::Unary && node.Text == "CONNECT_BY_ROOT";
            if (node.Kind == TSqlExprKind::Function && node.Parts.size() == 1 &&
                node.Parts[0].Name == "CONNECT_BY_ISLEAF") {
                throw NotSupported("CONNECT_BY_ISLEAF");
            }
            if (path && node.Args.size() != 2) {
                throw OraError(909, "invalid number of arguments", node.Pos.Line, node.Pos.Column);
            }
            if ((path || root) && hierarchy.ExtraIndex(&node) < 0) {
                hierarchy.Extras.push_back(&node);
            }
        });
    };
    for (const TSelectItem& item : block.Items) {
        collect(*item.Expr);
    }
    if (block.Where) {
        collect(*block.Where);
    }
    for (const TExprPtr& e : block.GroupBy) {
        collect(*e);
    }
    // The source with a row number that tells rows apart on the path.
    std::string source;
    {
        TWriter sourceOut;
        if (ref.Kind == TTableRefKind::Named) {
            sourceOut.Mark(ref.Pos);
            sourceOut << TableSource(ref);
        } else {
            sourceOut << "(";
            WriteQuery(sourceOut, *ref.Query, false);
            sourceOut << ")";
        }
        source = sourceOut.Sql;
    }
    // The source's column names are read through the resolver and kept in hierarchyColumns_.
    std::vector<std::string> columns = resolver_.QueryColumns("SELECT * FROM " + source);
    hierarchyColumns_ = columns;
    const std::string a = hierarchy.Alias;
    // hierarchy_ is set for the writes below and put back to its earlier value at the end.
    THierarchy* saved = hierarchy_;
    hierarchy_ = &hierarchy;

    out << "SELECT ";
    if (block.Distinct) {
        out << "DISTINCT ";
    }
    hierarchy.Phase = THierarchy::TPhase::Outer;
    WriteSelectList(out, block, topLevel);
    // QM$PATH starts as «,rid,» and each step appends «rid,», so a walk from row 3 to row 7 reads
    // «,3,7,».
    out << " FROM (WITH RECURSIVE \"QM$S\" AS MATERIALIZED (SELECT ROW_NUMBER() OVER () AS "
           "\"QM$RID\", * FROM "
        << source << "), \"QM$H\" AS (SELECT 1 AS \"QM$LEVEL\", ',' || " << a
        << ".\"QM$RID\" || ',' AS \"QM$PATH\"";
    // The phase is changed before each part is written, so whatever reads hierarchy_ during
    // writing sees whether it is producing the outer query, the anchor or the recursive step.
    hierarchy.Phase = THierarchy::TPhase::Anchor;
    for (std::size_t i = 0; i < hierarchy.Extras.size(); ++i) {
        const TExpr& extra = *hierarchy.Extras[i];
        out << ", ";
        // SYS_CONNECT_BY_PATH(value, separator) is written with the separator first:
        // QM_CONCAT(separator, value) in the anchor and QM_CONCAT(previous, separator, value) in
        // the recursive step. CONNECT_BY_ROOT takes its operand in the anchor and copies the prior
        // row's column afterwards, so every row carries its root's value.
        if (extra.Kind == TSqlExprKind::Function) {
            out << "QM_CONCAT(";
            WriteExpr(out, *extra.Args[1]);
            out << ", ";
            WriteExpr(out, *extra.Args[0]);
            out << ")";
        } else {
            WriteExpr(out, *extra.Args[0]);
        }
        out << " AS \"QM$X" << std::to_string(i) << "\"";
    }
    for (std::size_t i = 0; i < block.OrderSiblingsBy.size(); ++i) {
        out << ", ";
        WriteExpr(out, *block.OrderSiblingsBy[i].Expr);
        out << " AS \"QM$O" << std::to_string(i) << "\"";
    }
    // The source's own columns follow the computed ones, which keeps level at column 1 and path at
    // column 2.
    out << ", " << a << ".* FROM \"QM$S\" AS " << a;
    if (block.StartWith) {
        out << " WHERE ";
        WriteExpr(out, *block.StartWith);
    }
    out << " UNION ALL SELECT " << kPrior << ".\"QM$LEVEL\" + 1, " << kPrior << ".\"QM$PATH\" || "
        << a << ".\"QM$RID\" || ','";
    hierarchy.Phase = THierarchy::TPhase::Recursive;
    for (std::size_t i = 0; i < hierarchy.Extras.size(); ++i) {
        const TExpr& extra = *hierarchy.Extras[i];
        const std::string previous = std::string(kPrior) + ".\"QM$X" + std::to_string(i) + "\"";
        out << ", ";
        if (extra.Kind == TSqlExprKind::Function) {
            out << "QM_CONCAT(" << previous << ", ";
            WriteExpr(out, *extra.Args[1]);
            out << ", ";
            WriteExpr(out, *extra.Args[0]);
            out << ")";
        } else {
            out << previous;
        }
    }
    for (std::size_t i = 0; i < block.OrderSiblingsBy.size(); ++i) {
        out << ", ";
        WriteExpr(out, *block.OrderSiblingsBy[i].Expr);
    }
    out << ", " << a << ".* FROM \"QM$S\" AS " << a << " JOIN \"QM$H\" AS " << kPrior << " ON (";
    WriteExpr(out, *block.ConnectBy);
    out << ")";
    // The check gets the path so far, the new row's number, and 1 for NOCYCLE or 0 otherwise. A
    // CONNECT BY with no PRIOR is joined without it.
    if (ContainsPrior(*block.ConnectBy)) {
        out << " AND QM_CONNECT_CHECK(" << kPrior << ".\"QM$PATH\", " << a << ".\"QM$RID\", "
            << (block.NoCycle ? "1" : "0") << ")";
    }
    // Depth first: the deepest rows are taken from the queue first.
    out << " ORDER BY 1 DESC";
    // Sibling keys are ordered by column number. Level and path take 1 and 2 and the extras take
    // the next ones, so with two extras the first sibling key is column 5.
    for (std::size_t i = 0; i < block.OrderSiblingsBy.size(); ++i) {
        const TOrderItem& item = block.OrderSiblingsBy[i];
        out << ", " << std::to_string(3 + hierarchy.Extras.size() + i)
            << (item.Descending ? " DESC" : " ASC");
    }
    out << ") SELECT * FROM \"QM$H\") AS " << a;
    hierarchy.Phase = THierarchy::TPhase::Outer;
    // The outer WHERE is applied to the finished hierarchy, so it filters rows without pruning the
    // walk; ROWNUM there is refused.
    if (block.Where) {
        if (ContainsRownum(*block.Where)) {
            throw NotSupported("ROWNUM in a hierarchical query");
        }
        out << " WHERE ";
        WriteExpr(out, *block.Where);
    }
    if (!block.GroupBy.empty()) {
        out << " GROUP BY ";
        for (std::size_t i = 0; i < block.GroupBy.size(); ++i) {
            if (i > 0) {
                out << ", ";
            }
            WriteExpr(out, *block.GroupBy[i]);
        }
    }
    if (block.Having) {
        out << " HAVING ";
        WriteExpr(out, *block.Having);
    }
    hierarchy_ = saved;
}

}  // namespace quillmark::sandbox
