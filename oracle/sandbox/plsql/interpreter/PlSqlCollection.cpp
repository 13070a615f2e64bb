/*
 * Holds a PL/SQL collection value as an ordered map from subscript keys to converted element
 * values, with a null flag and, for nested tables and varrays, a count of slots made so far. Most
 * methods first reject a null collection through RequireValue, then turn the subscript into a key
 * with KeyOf. For nested tables and varrays, CheckSlot then bounds that key by 1, the varray limit
 * and size_ before the map is touched. Because the map is ordered, First, Last, Next and Prior
 * read neighbouring keys straight from it, and Delete erases a key range. Append and Extend grow
 * size_ and insert at the new top slot, while Trim removes slots from the top.
 */
#include "oracle/sandbox/plsql/interpreter/PlSqlCollection.h"

#include <cmath>
#include <limits>

#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"

namespace quillmark::sandbox::plsql {

namespace {

// More elements than this end in a storage error rather than in exhausted memory.
constexpr int64_t kMostElements = 16 * 1024 * 1024;

}  // namespace

// The type pointer must not be null, since it is dereferenced here and by almost every method.
TPlCollection::TPlCollection(TPlCollectionTypePtr type)
    : type_(std::move(type)), null_(type_->Kind != TCollectionKind::AssociativeArray) {}

void TPlCollection::SetNull() {
    elements_.clear();
    size_ = 0;
    // An associative array can never be null, so for it SetNull only empties the value and leaves
    // it usable.
    null_ = type_->Kind != TCollectionKind::AssociativeArray;
}

void TPlCollection::MakeEmpty() {
    elements_.clear();
    size_ = 0;
    null_ = false;
}

// True for nested tables and varrays, whose subscripts CheckSlot keeps within 1..size_;
// associative arrays accept any key.
bool TPlCollection::Dense() const {
    return type_->Kind != TCollectionKind::AssociativeArray;
}

void TPlCollection::RequireValue() const {
    if (null_) {
        throw PredefinedException(6531);
    }
}

// Only the field of TKey that matches the index kind is set, and the other keeps its default, so
// comparing keys orders them by that one field.
std::optional<TPlCollection::TKey> TPlCollection::KeyOf(const TOracleValue& index) const {
    if (index.IsNull()) {
        return std::nullopt;
    }
    TKey key;
    if (type_->TextIndex) {
        key.Text = ValueText(index);
        // An IndexLength of 0 skips the length check.
        if (type_->IndexLength > 0 && static_cast<int>(key.Text.size()) > type_->IndexLength) {
            throw TPlSqlException::ValueError("character string buffer too small");
        }
        return key;
    }
    const TOracleValue number = ValueNumber(index);
    if (number.IsNull()) {
        return std::nullopt;
    }
    // Fractions round half away from zero, so a subscript of 2.5 gives key 3 and -2.5 gives -3;
    // the result must fit a signed 32-bit integer.
    const double value =
        number.IsInteger() ? static_cast<double>(number.AsInteger()) : std::round(number.AsFloat());
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        throw TPlSqlException::ValueError("");
    }
    key.Number = static_cast<int64_t>(value);
    return key;
}

TPlCollection::TKey TPlCollection::RequiredKey(const TOracleValue& index) const {
    const std::optional<TKey> key = KeyOf(index);
    if (!key) {
        throw TPlSqlException::ValueError("NULL index table key value");
    }
    return *key;
}

// The lower-bound and limit test runs before the count test, so for a VARRAY(3) extended to 2,
// index 3 raises 6533 while index 4 and index 0 raise 6532.
void TPlCollection::CheckSlot(const TKey& key) const {
    if (!Dense()) {
        return;
    }
    const bool beyondLimit = type_->Kind == TCollectionKind::Varray && key.Number > type_->Limit;
    if (key.Number < 1 || beyondLimit) {
        throw PredefinedException(6532);
    }
    if (key.Number > size_) {
        throw PredefinedException(6533);
    }
}

TOracleValue TPlCollection::KeyValue(const TKey& key) const {
    return type_->TextIndex ? TOracleValue(key.Text) : TOracleValue(key.Number);
}

TOracleValue TPlCollection::Element(const TOracleValue& value) const {
    if (value.IsNull() && type_->ElementNotNull) {
        throw TPlSqlException::ValueError("");
    }
    return ConvertTo(type_->Element, value);
}

// A slot within size_ that DELETE removed passes CheckSlot but is absent from the map, so reading
// it raises 1403 rather than 6533.
TOracleValue TPlCollection::Get(const TOracleValue& index) const {
    RequireValue();
    const TKey key = RequiredKey(index);
    CheckSlot(key);
    const auto found = elements_.find(key);
    if (found == elements_.end()) {
        throw PredefinedException(1403);
    }
    return found->second;
}

// For dense kinds the slot must already lie within size_, but a deleted slot inside that range is
// recreated. Element applies NOT NULL and converts the value.
void TPlCollection::Set(const TOracleValue& index, const TOracleValue& value) {
    RequireValue();
    const TKey key = RequiredKey(index);
    CheckSlot(key);
    elements_[key] = Element(value);
}

// Clears the null flag because a constructor call yields a non-null value. Both limit checks run
// before size_ grows, so a failure leaves the collection unchanged. The first append, with size_
// 0, stores key 1.
void TPlCollection::Append(const TOracleValue& value) {
    null_ = false;
    if (type_->Kind == TCollectionKind::Varray && size_ >= type_->Limit) {
        throw PredefinedException(6532);
    }
    if (size_ >= kMostElements) {
        throw PredefinedException(6500);
    }
    ++size_;
    elements_[TKey{size_, {}}] = Element(value);
}

// Counts map entries, not size_, so after EXTEND(5) and DELETE(2) the result is 4 while size_
// stays 5.
int64_t TPlCollection::Count() const {
    RequireValue();
    return static_cast<int64_t>(elements_.size());
}

TOracleValue TPlCollection::First() const {
    RequireValue();
    return elements_.empty() ? TOracleValue() : KeyValue(elements_.begin()->first);
}

TOracleValue TPlCollection::Last() const {
    RequireValue();
    return elements_.empty() ? TOracleValue() : KeyValue(elements_.rbegin()->first);
}

// upper_bound means the index need not exist: Next(2.4) rounds to 2 and returns the smallest key
// above 2. A NULL index gives NULL, and conversion errors from KeyOf propagate.
TOracleValue TPlCollection::Next(const TOracleValue& index) const {
    RequireValue();
    const std::optional<TKey> key = KeyOf(index);
    if (!key) {
        return {};
    }
    const auto found = elements_.upper_bound(*key);
    return found == elements_.end() ? TOracleValue() : KeyValue(found->first);
}

TOracleValue TPlCollection::Prior(const TOracleValue& index) const {
    RequireValue();
    const std::optional<TKey> key = KeyOf(index);
    if (!key) {
        return {};
    }
    // lower_bound finds the first key not below the index, so stepping back once gives the
    // greatest key below it.
    auto found = elements_.lower_bound(*key);
    if (found == elements_.begin()) {
        return {};
    }
    return KeyValue((--found)->first);
}

// The only method that is allowed on a null collection. It turns subscript conversion errors into
// false instead of raising them.
bool TPlCollection::Exists(const TOracleValue& index) const {
    if (null_) {
        return false;
    }
    std::optional<TKey> key;
    try {
        key = KeyOf(index);
    } catch (const TPlSqlException&) {
        return false;
    }
    return key && elements_.count(*key) > 0;
}

TOracleValue TPlCollection::Limit() const {
    RequireValue();
    return type_->Kind == TCollectionKind::Varray ? TOracleValue(type_->Limit) : TOracleValue();
}

// Resetting size_ makes a later EXTEND start again at slot 1.
void TPlCollection::DeleteAll() {
    RequireValue();
    elements_.clear();
    size_ = 0;
}

// The range is inclusive; a NULL bound or a high below low deletes nothing. size_ is left alone,
// so deleted slots can be refilled by Set and are still counted by Trim.
void TPlCollection::Delete(const TOracleValue& low, const TOracleValue& high) {
    RequireValue();
    const std::optional<TKey> from = KeyOf(low);
    const std::optional<TKey> to = KeyOf(high);
    if (!from || !to || *to < *from) {
        return;
    }
    elements_.erase(elements_.lower_bound(*from), elements_.upper_bound(*to));
}

// The copied element is read with Get before the size checks, so a bad source index raises its own
// error first. All checks come before any insertion, and comparing count with kMostElements -
// size_ avoids overflowing the sum.
void TPlCollection::Extend(int64_t count, const std::optional<TOracleValue>& copyOf) {
    RequireValue();
    if (count <= 0) {
        return;
    }
    TOracleValue value;
    if (copyOf) {
        value = Get(*copyOf);
    }
    if (type_->Kind == TCollectionKind::Varray && size_ + count > type_->Limit) {
        throw PredefinedException(6532);
    }
    if (count > kMostElements - size_) {
        throw PredefinedException(6500);
    }
    for (int64_t i = 0; i < count; ++i) {
        ++size_;
        if (copyOf) {
            elements_[TKey{size_, {}}] = value;
        } else {
            elements_[TKey{size_, {}}] = TOracleValue();
        }
    }
}

// Removes top slots whether or not they were deleted: with size_ 5 and slot 5 deleted, TRIM(2)
// erases keys 5 and 4 and leaves size_ 3. A count above size_ fails before anything is removed.
void TPlCollection::Trim(int64_t count) {
    RequireValue();
    if (count < 0 || count > size_) {
        throw PredefinedException(6533);
    }
    for (int64_t i = 0; i < count; ++i) {
        elements_.erase(TKey{size_, {}});
        --size_;
    }
}

}  // namespace quillmark::sandbox::plsql
