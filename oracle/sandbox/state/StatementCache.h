// DML statements of a session translated once and run again. Scripts insert
// rows with long runs of INSERT ... VALUES statements that differ only in
// their literals: the statements of one shape (the same tokens but for the
// literals, the same schema) share one translation and one prepared SQLite
// statement, and each run binds its own literals when they go into their
// columns as they stand. Entries are valid for one catalog generation. A
// statement whose text shape (TextShape.h) was seen with an entry finds that
// entry without being tokenized.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "oracle/sandbox/sql/SqlTokenizer.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {

class TStatementCache {
public:
    // A literal parameter of a shared statement, read from its name once.
    struct TLiteralSlot {
        // The SQLite parameter, from 1.
        int Index = 0;
        // N: a number, M: a number after a minus sign, S: a text, D: a DATE
        // literal, T: a TIMESTAMP literal.
        char Kind = 0;
        // Which of the statement's literals it is, from 0.
        std::size_t Ordinal = 0;
        // The type of the column it goes into; null when it goes into none.
        const TOracleType* Column = nullptr;
        // A date literal's text last bound here and its stored form.
        std::string DateLiteral;
        std::string StoredDate;
    };

    struct TEntry {
        // False: the statement's shape cannot be shared (a literal is not
        // a column value); statements of it are translated each time.
        bool Shared = false;
        TTranslation Translation;
        // The literal parameters of Translation (of a shared entry).
        std::vector<TLiteralSlot> Slots;
        std::unique_ptr<TSqliteStatement> Statement;
        // Statement, failing, backs out all it did by itself: it runs
        // without a statement savepoint around it.
        bool UndoesItself = false;
        int FunctionCode = 0;
        std::string Verb;
        std::string Owner;
        // The schemas the statement reads or writes (attached before a run).
        std::set<std::string> Schemas;
        uint64_t Generation = 0;
    };

    // The shape of a statement run in Schema: its tokens with every number
    // and text literal replaced by a mark of its kind.
    static std::string ShapeKey(const std::vector<TToken>& tokens, const std::string& schema);
    // Whether a translation made with literal parameters has every literal
    // of Tokens as a parameter, so that it serves all statements of the shape.
    static bool CoversAllLiterals(const TTranslation& translation,
                                  const std::vector<TToken>& tokens);
    // The texts of the literal tokens of Tokens, in order.
    static std::vector<std::string_view> LiteralTexts(const std::vector<TToken>& tokens);
    // The literal parameters of Translation, in the order of its binds;
    // Column points into Translation.
    static std::vector<TLiteralSlot> LiteralSlots(const TTranslation& translation);
    // Binds the literal parameters (Slots of a translation) with the values
    // of the statement's literals (as LiteralTexts gives them); false when a
    // literal does not go into its column as it stands (it needs a check,
    // rounding or padding, or is in error): then the statement is to be
    // translated on its own. Texts are bound where they lie: the literals
    // and Slots must stay until the statement is reset.
    static bool BindLiterals(TSqliteStatement& statement, std::vector<TLiteralSlot>& slots,
                             const std::vector<std::string_view>& literals);

    // The entry of Key made in Generation; null when there is none.
    TEntry* Find(const std::string& key, uint64_t generation);
    TEntry& Add(const std::string& key, TEntry entry);
    // The entry of the statements of TextKey, a text shape key; null when
    // no statement of it ran with an entry valid in Generation.
    TEntry* FindText(const std::string& textKey, uint64_t generation);
    // Statements of TextKey have the entry of Key.
    void AddText(const std::string& textKey, const std::string& key);
    void Clear() {
        entries_.clear();
        texts_.clear();
    }

private:
    static constexpr std::size_t kMaxEntries = 64;
    static constexpr std::size_t kMaxTexts = 256;
    std::unordered_map<std::string, TEntry> entries_;
    // Text shape key -> key of the entry.
    std::unordered_map<std::string, std::string> texts_;
};

}  // namespace quillmark::sandbox
