// Collections of the sandbox's PL/SQL: associative arrays (INDEX BY),
// nested tables and varrays of scalar elements, with Oracle's methods and
// the errors Oracle raises for null collections and bad subscripts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "oracle/OracleValue.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlValues.h"

namespace quillmark::sandbox::plsql {

enum class TCollectionKind { AssociativeArray, NestedTable, Varray };

// A collection type as TYPE ... IS TABLE OF / VARRAY declares it.
struct TPlCollectionType {
    std::string Name;
    TCollectionKind Kind = TCollectionKind::NestedTable;
    TPlType Element;
    bool ElementNotNull = false;
    // INDEX BY VARCHAR2(n): keys are texts of at most IndexLength bytes.
    bool TextIndex = false;
    int IndexLength = 0;
    // VARRAY(n): the most elements it may have.
    int64_t Limit = 0;
};
using TPlCollectionTypePtr = std::shared_ptr<const TPlCollectionType>;

// A collection's value: copied whole on assignment, as PL/SQL copies it.
class TPlCollection {
public:
    TPlCollection() = default;
    // A nested table or varray starts atomically null; an associative array empty.
    explicit TPlCollection(TPlCollectionTypePtr type);

    const TPlCollectionTypePtr& Type() const { return type_; }
    bool IsNull() const { return null_; }
    // NULL assigned to a nested table or varray; a constructor's empty value.
    void SetNull();
    void MakeEmpty();

    // v(i): ORA-01403 for a missing element, ORA-06531/06532/06533 as Oracle.
    TOracleValue Get(const TOracleValue& index) const;
    // v(i) := value: an associative array gains the element; a nested table
    // or varray must have the slot already (EXTEND).
    void Set(const TOracleValue& index, const TOracleValue& value);
    // The constructor's elements, in order.
    void Append(const TOracleValue& value);

    // The methods; each but EXISTS raises ORA-06531 on a null collection.
    int64_t Count() const;
    TOracleValue First() const;
    TOracleValue Last() const;
    TOracleValue Next(const TOracleValue& index) const;
    TOracleValue Prior(const TOracleValue& index) const;
    bool Exists(const TOracleValue& index) const;
    TOracleValue Limit() const;
    void DeleteAll();
    void Delete(const TOracleValue& low, const TOracleValue& high);
    void Extend(int64_t count, const std::optional<TOracleValue>& copyOf);
    void Trim(int64_t count);

private:
    // A subscript: a number for integer-indexed collections, a text for
    // INDEX BY VARCHAR2.
    struct TKey {
        int64_t Number = 0;
        std::string Text;
        auto operator<=>(const TKey&) const = default;
    };

    void RequireValue() const;
    // The key a subscript value stands for; nothing when it is NULL.
    std::optional<TKey> KeyOf(const TOracleValue& index) const;
    TKey RequiredKey(const TOracleValue& index) const;
    // ORA-06532/06533 for a slot a nested table or varray does not have.
    void CheckSlot(const TKey& key) const;
    TOracleValue KeyValue(const TKey& key) const;
    TOracleValue Element(const TOracleValue& value) const;
    bool Dense() const;

    TPlCollectionTypePtr type_;
    bool null_ = false;
    std::map<TKey, TOracleValue> elements_;
    // Nested tables and varrays: the slots EXTEND made, deleted ones included.
    int64_t size_ = 0;
};

}  // namespace quillmark::sandbox::plsql
