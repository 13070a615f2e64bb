/*
 * Caches translated statements by shape, meaning the token sequence with number and string
 * literals blanked out, so statements that differ only in their literals reuse one translation.
 * LiteralTexts lists the literals in order, CoversAllLiterals checks that a translation binds each
 * of them, LiteralSlots maps its literal parameters to bind indexes and column types, and
 * BindLiterals binds a new statement's literals into those slots. Entries carry a generation, and
 * a lookup under any other generation drops the entry. A second map sends text keys to shape keys.
 */
#include "oracle/sandbox/StatementCache.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/AsciiText.h"
#include "oracle/sandbox/DateTime.h"
#include "oracle/sandbox/DecimalNumber.h"

namespace quillmark::sandbox {

namespace {

bool IsLiteral(const TToken& token) {
    return token.Kind == TSqlTokenKind::Number || token.Kind == TSqlTokenKind::String;
}

// «#N3» -> 'N', 3.
bool ReadParameter(const std::string& name, char& kind, std::size_t& ordinal) {
    if (!IsLiteralParameter(name) || name.size() < 3) {
        return false;
    }
    kind = name[1];
    const auto result = std::from_chars(name.data() + 2, name.data() + name.size(), ordinal);
    return result.ec == std::errc() && result.ptr == name.data() + name.size();
}

}  // namespace

// The views point into the tokens' Text, so the tokens must outlive the returned list.
std::vector<std::string_view> TStatementCache::LiteralTexts(const std::vector<TToken>& tokens) {
    std::vector<std::string_view> literals;
    for (const TToken& token : tokens) {
        if (IsLiteral(token)) {
            literals.push_back(token.Text);
        }
    }
    return literals;
}

std::string TStatementCache::ShapeKey(const std::vector<TToken>& tokens,
                                      const std::string& schema) {
    // The 0x1F separator keeps token boundaries apart, so token texts cannot run together into one
    // ambiguous key.
    std::string key = schema;
    key += '\x1F';
    for (const TToken& token : tokens) {
        // Each token adds its kind's digit, then its text, or N or S in place of a literal, so "x
        // = 1" and "x = 2" give the same key.
        key += static_cast<char>('0' + static_cast<int>(token.Kind));
        if (token.Kind == TSqlTokenKind::Number) {
            key += 'N';
        } else if (token.Kind == TSqlTokenKind::String) {
            key += 'S';
        } else {
            key += token.Text;
        }
        key += '\x1F';
    }
    return key;
}

bool TStatementCache::CoversAllLiterals(const TTranslation& translation,
                                        const std::vector<TToken>& tokens) {
    const std::size_t count = static_cast<std::size_t>(std::count_if(
        tokens.begin(), tokens.end(), [](const TToken& token) { return IsLiteral(token); }));
    std::vector<bool> covered(count, false);
    for (const std::string& name : translation.Binds) {
        char kind = 0;
        std::size_t ordinal = 0;
        if (!IsLiteralParameter(name)) {
            continue;
        }
        // A malformed literal name or an ordinal past the token's literal count rejects the
        // translation outright.
        if (!ReadParameter(name, kind, ordinal) || ordinal >= count) {
            return false;
        }
        covered[ordinal] = true;
    }
    return std::all_of(covered.begin(), covered.end(), [](bool c) { return c; });
}

std::vector<TStatementCache::TLiteralSlot> TStatementCache::LiteralSlots(
    const TTranslation& translation) {
    std::vector<TLiteralSlot> slots;
    for (std::size_t i = 0; i < translation.Binds.size(); ++i) {
        const std::string& name = translation.Binds[i];
        TLiteralSlot slot;
        if (!ReadParameter(name, slot.Kind, slot.Ordinal)) {
            continue;
        }
        // SQLite bind indexes start at 1, so Binds[0] is index 1.
        slot.Index = static_cast<int>(i) + 1;
        const auto column = translation.LiteralColumns.find(name);
        if (column != translation.LiteralColumns.end()) {
            // The slot points into the translation's map, so the translation must outlive the
            // slots.
            slot.Column = &column->second;
        }
        slots.push_back(slot);
    }
    return slots;
}

namespace {

// Binds a number literal as written (after a minus sign when Negate) the way
// the decimal reading would: a whole number as an integer, anything else as
// the nearest double; false when the sandbox would not keep it exactly.
bool BindNumber(TSqliteStatement& statement, int index, std::string_view literal, bool negate) {
    // Digits with at most one point, at most 15 digits in all: the digits
    // make an integer below 2^53 and the point divides by an exact power of
    // ten, so the quotient is the nearest double to the decimal, which is
    // what reading the text gives.
    constexpr std::size_t kMaxDigits = 15;
    int64_t mantissa = 0;
    int64_t scale = 1;
    std::size_t digits = 0;
    bool point = false;
    bool fractionZero = true;
    // The longest plain form is 15 digits plus a point, 16 characters in all.
    bool plain = !literal.empty() && literal.size() <= kMaxDigits + 1;
    for (std::size_t i = 0; plain && i < literal.size(); ++i) {
        const char c = literal[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + (c - '0');
            ++digits;
            if (point) {
                scale *= 10;
                fractionZero = fractionZero && c == '0';
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            plain = false;
        }
    }
    if (plain && digits > 0) {
        // A fraction of only zeros binds as an integer: "7.00" gives mantissa 700 and scale 100,
        // and binds 7.
        if (fractionZero) {
            const int64_t whole = mantissa / scale;
            statement.Bind(index, negate ? -whole : whole);
        } else {
            // "12.50" gives mantissa 1250 and scale 100, and binds the double 12.5.
            const double value = static_cast<double>(mantissa) / static_cast<double>(scale);
            statement.Bind(index, negate ? -value : value);
        }
        return true;
    }
    // Longer text, or text with an exponent, goes through the decimal parser, and a value it
    // cannot hold exactly refuses the binding.
    const auto number = ParseDecimal(literal);
    if (!number || !number->IsExact()) {
        return false;
    }
    if (const auto integer = number->AsInt64()) {
        statement.Bind(index, negate ? -*integer : *integer);
    } else {
        statement.Bind(index, negate ? -number->AsDouble() : number->AsDouble());
    }
    return true;
}

}  // namespace

bool TStatementCache::BindLiterals(TSqliteStatement& statement, std::vector<TLiteralSlot>& slots,
                                   const std::vector<std::string_view>& literals) {
    for (TLiteralSlot& slot : slots) {
        // A slot whose ordinal is past this statement's literals is left unbound.
        if (slot.Ordinal >= literals.size()) {
            continue;
        }
        if (slot.Column == nullptr) {
            // Without a known column type the fit cannot be checked, so the cached translation is
            // refused.
            return false;
        }
        const char kind = slot.Kind;
        const std::string_view literal = literals[slot.Ordinal];
        // The literal as the translator sees it (a minus sign changes no fit).
        const TSqlExprKind exprKind = kind == 'S'                  ? TSqlExprKind::String
                                      : kind == 'D' || kind == 'T' ? TSqlExprKind::DateLiteral
                                                                   : TSqlExprKind::Number;
        if (!LiteralFitsColumn(exprKind, literal, kind == 'T' ? "TIMESTAMP" : "DATE",
                               *slot.Column)) {
            return false;
        }
        const int index = slot.Index;
        switch (kind) {
            case 'N':
            case 'M':
                // The M kind binds the number negated.
                if (!BindNumber(statement, index, literal, kind == 'M')) {
                    return false;
                }
                break;
            case 'D':
            case 'T': {
                // Scripts repeat one date over many rows: its stored form
                // is kept with the slot.
                if (slot.DateLiteral != literal || slot.StoredDate.empty()) {
                    const std::string_view text = ascii::Trim(literal);
                    const auto date = ParseStoredDate(text);
                    const bool timestamp = kind == 'T';
                    // A plain date must be exactly 10 characters once trimmed; a timestamp takes
                    // any form the parser accepts.
                    if (!date || (!timestamp && text.size() != 10)) {
                        return false;
                    }
                    slot.StoredDate = FormatStoredDate(*date, timestamp ? 6 : 0);
                    slot.DateLiteral = literal;
                }
                // The stored date lives in the slot, so the slot must outlive the statement until
                // it is reset.
                statement.BindUntilReset(index, slot.StoredDate);
                break;
            }
            default:
                // The literal's view points into the caller's tokens, which must stay alive until
                // the statement is reset.
                statement.BindUntilReset(index, literal);
                break;
        }
    }
    return true;
}

TStatementCache::TEntry* TStatementCache::Find(const std::string& key, uint64_t generation) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    if (found->second.Generation != generation) {
        // An entry from another generation is erased rather than kept.
        entries_.erase(found);
        return nullptr;
    }
    return &found->second;
}

TStatementCache::TEntry& TStatementCache::Add(const std::string& key, TEntry entry) {
    if (entries_.size() >= kMaxEntries) {
        // A full cache is emptied all at once, with no eviction order.
        entries_.clear();
    }
    return entries_.insert_or_assign(key, std::move(entry)).first->second;
}

TStatementCache::TEntry* TStatementCache::FindText(const std::string& textKey,
                                                   uint64_t generation) {
    const auto found = texts_.find(textKey);
    if (found == texts_.end()) {
        return nullptr;
    }
    TEntry* entry = Find(found->second, generation);
    if (entry == nullptr) {
        // A text key whose shape entry is gone or stale is dropped as well.
        texts_.erase(found);
    }
    return entry;
}

void TStatementCache::AddText(const std::string& textKey, const std::string& key) {
    if (texts_.size() >= kMaxTexts) {
        // Like Add, a full text map is emptied all at once.
        texts_.clear();
    }
    texts_.insert_or_assign(textKey, key);
}

}  // namespace quillmark::sandbox
