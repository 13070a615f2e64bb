// Aggregate and analytic functions: SQLite's own, and those it lacks
// (LISTAGG ... WITHIN GROUP, VARIANCE, STDDEV, MEDIAN).
#include "oracle/sandbox/functions/FunctionRegistry.h"
#include "oracle/sandbox/functions/SqlFunctionCall.h"

#include <algorithm>
#include <vector>

namespace quillmark::sandbox::functions {

namespace {

// ---- Aggregates ----

// LISTAGG(value, separator) WITHIN GROUP (ORDER BY key [DESC]) arrives as
// QM_LISTAGG(value, separator, descending, key...).
struct TListAggregate {
    // One entry per non-NULL value: its sort keys as comparable text, and the value's text.
    std::vector<std::pair<std::vector<std::string>, std::string>> Items;
    // Set from the first non-NULL row's arguments, one flag per key; later rows do not change
    // them.
    std::vector<bool> Descending;
    std::string Separator;
    std::vector<bool> NumericKeys;
};

// The non-NULL values seen, kept whole because MEDIAN and VARIANCE need them all at the end.
struct TNumberAggregate {
    std::vector<double> Values;
};

// SQLite's aggregate context holds only a pointer, zeroed on the first call, so it starts null.
// The step allocates the state on first use, and the final callback deletes it.
template <typename T>
T*& AggregateState(sqlite3_context* context) {
    return *static_cast<T**>(sqlite3_aggregate_context(context, sizeof(T*)));
}

void ListAggStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    TListAggregate*& state = AggregateState<TListAggregate>(context);
    if (state == nullptr) {
        state = new TListAggregate();
    }
    TCall call(context, argc, argv, nullptr);
    if (call.IsNull(0)) {
        return;
    }
    // The separator is taken from the first row that is not NULL.
    if (state->Items.empty()) {
        state->Separator = argc > 1 ? call.Text(1) : std::string();
    }
    std::vector<std::string> keys;
    // From argument 3 on, arguments come in pairs: a sort key, then its descending flag. Argument
    // 2 is not read here.
    for (int i = 3; i < argc; i += 2) {
        const std::size_t k = static_cast<std::size_t>((i - 3) / 2);
        if (state->Descending.size() <= k) {
            state->Descending.push_back(call.Integer(i + 1) != 0);
            state->NumericKeys.push_back(call.IsNumber(i));
        }
        if (call.IsNumber(i)) {
            char buffer[64];
            // Sortable text of a number.
            std::snprintf(buffer, sizeof buffer, "%030.10f", call.Number(i) + 1e18);
            keys.emplace_back(buffer);
        } else {
            keys.push_back(call.Text(i));
        }
    }
    state->Items.emplace_back(std::move(keys), call.Text(0));
}

// With no rows, or only NULL values, the result is NULL and the state is freed.
void ListAggFinal(sqlite3_context* context) {
    TListAggregate*& state = AggregateState<TListAggregate>(context);
    if (state == nullptr || state->Items.empty()) {
        delete state;
        state = nullptr;
        sqlite3_result_null(context);
        return;
    }
    const std::vector<bool> descending = state->Descending;
    // Stable sort, so rows with equal keys keep their arrival order. Each key is compared in its
    // own direction.
    std::stable_sort(state->Items.begin(), state->Items.end(), [&](const auto& a, const auto& b) {
        for (std::size_t k = 0; k < a.first.size(); ++k) {
            if (a.first[k] != b.first[k]) {
                return descending[k] ? a.first[k] > b.first[k] : a.first[k] < b.first[k];
            }
        }
        return false;
    });
    std::string result;
    for (std::size_t i = 0; i < state->Items.size(); ++i) {
        if (i > 0) {
            result += state->Separator;
        }
        result += state->Items[i].second;
    }
    delete state;
    state = nullptr;
    // The limit applies to the concatenated text before its conversion to UTF-8.
    if (result.size() > 4000) {
        FailFunctionCall(context, FaultOf(1489, "result of string concatenation is too long"));
        return;
    }
    const std::string utf8 = ToUtf8(result);
    sqlite3_result_text64(context, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void NumberStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    TNumberAggregate*& state = AggregateState<TNumberAggregate>(context);
    if (state == nullptr) {
        state = new TNumberAggregate();
    }
    TCall call(context, argc, argv, nullptr);
    if (call.IsNull(0)) {
        return;
    }
    // A value that cannot be read as a number fails the whole call.
    try {
        state->Values.push_back(call.Number(0));
    } catch (const TFunctionError& error) {
        FailFunctionCall(context, error.Fault);
    }
}

// Shared final for the double aggregates: Compute gets the collected values and may set isNull.
template <double (*Compute)(const std::vector<double>&, bool&)>
void NumberFinal(sqlite3_context* context) {
    TNumberAggregate*& state = AggregateState<TNumberAggregate>(context);
    if (state == nullptr) {
        sqlite3_result_null(context);
        return;
    }
    // If every value was NULL, the result is NULL and Compute is not called.
    bool isNull = state->Values.empty();
    double value = isNull ? 0 : Compute(state->Values, isNull);
    delete state;
    state = nullptr;
    if (isNull) {
        sqlite3_result_null(context);
    } else {
        sqlite3_result_double(context, value);
    }
}

// ---- SUM and AVG on decimal digits ----

// The sum of a window's values: a short decimal while every value and the
// sum are one (whole numbers and short decimals of at most 18 places),
// decimal digits from the first that is not.
struct TSumState {
    // The number of non-NULL values currently in the window, raised by steps and lowered by
    // inverse steps.
    int64_t Count = 0;
    // True while the running sum fits a short decimal; once false, it stays false for this state.
    bool Short = true;
    TShortDecimal ShortSum;
    TDecimalNumber Decimal;
};

TSumState& SumState(sqlite3_context* context) {
    TSumState*& state = AggregateState<TSumState>(context);
    if (state == nullptr) {
        state = new TSumState();
    }
    return *state;
}

// Adds the row's value (Sign 1) or takes it out of the window (Sign -1).
template <int Sign>
void SumStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    TSumState& state = SumState(context);
    const TCall call(context, argc, argv,
                     static_cast<TFunctionSession*>(sqlite3_user_data(context)));
    if (call.IsNull(0)) {
        return;
    }
    try {
        state.Count += Sign;
        if (state.Short) {
            const auto value = call.ShortDecimal(0);
            // AddShort gives nothing when the value is not a short decimal or the sum leaves the
            // short range. The sum so far is then converted, and this value is added in decimal
            // below.
            if (const auto sum = value ? AddShort(state.ShortSum, *value, Sign) : std::nullopt) {
                state.ShortSum = *sum;
                return;
            }
            state.Short = false;
            state.Decimal = DecimalOf(state.ShortSum);
        }
        // Count was already changed above, and this value is not yet in Decimal.
        const TDecimalNumber value = call.Decimal(0);
        state.Decimal = Sign > 0 ? Add(state.Decimal, value) : Subtract(state.Decimal, value);
    } catch (const TFunctionError& error) {
        FailFunctionCall(context, error.Fault);
    } catch (const EOracleError& error) {
        FailFunctionCall(context, TFunctionFault{error.ErrorCode(), error.what()});
    }
}

// Called for each window position and by SumFinal. A size of 0 asks SQLite for the context without
// allocating, so a group with no rows yields null.
template <bool Average>
void SumValue(sqlite3_context* context) {
    TSumState** slot = static_cast<TSumState**>(sqlite3_aggregate_context(context, 0));
    const TSumState* state = slot != nullptr ? *slot : nullptr;
    // Zero non-NULL values, including a window emptied by inverse steps, give NULL.
    if (state == nullptr || state->Count == 0) {
        sqlite3_result_null(context);
        return;
    }
    const TCall call(context, 0, nullptr, nullptr);
    try {
        // A short sum is returned as a stored number when it has one; AVG always goes through
        // decimal division, so for 1, 2 and 4 it returns 7 / 3.
        if (state->Short && !Average) {
            if (const auto stored = StoredNumberOf(state->ShortSum)) {
                call.ResultStored(*stored);
                return;
            }
        }
        const TDecimalNumber sum = state->Short ? DecimalOf(state->ShortSum) : state->Decimal;
        call.ResultDecimal(Average ? Divide(sum, DecimalOf(state->Count)) : sum);
    } catch (const TFunctionError& error) {
        FailFunctionCall(context, error.Fault);
    } catch (const EOracleError& error) {
        FailFunctionCall(context, TFunctionFault{error.ErrorCode(), error.what()});
    }
}

// Yields the value first and only then frees the state.
template <bool Average>
void SumFinal(sqlite3_context* context) {
    SumValue<Average>(context);
    TSumState** slot = static_cast<TSumState**>(sqlite3_aggregate_context(context, 0));
    if (slot != nullptr) {
        delete *slot;
        *slot = nullptr;
    }
}

// Sample variance with divisor n - 1. For 1, 2 and 3 the mean is 2 and the squares sum to 2,
// giving 1; a single value gives 0.
double Variance(const std::vector<double>& values, bool& isNull) {
    isNull = false;
    if (values.size() < 2) {
        return 0;
    }
    double mean = 0;
    for (double v : values) {
        mean += v;
    }
    mean /= static_cast<double>(values.size());
    double sum = 0;
    for (double v : values) {
        sum += (v - mean) * (v - mean);
    }
    return sum / static_cast<double>(values.size() - 1);
}

double StdDev(const std::vector<double>& values, bool& isNull) {
    return std::sqrt(Variance(values, isNull));
}

// Sorts a copy. For 1, 4, 2 and 8 the middle pair after sorting is 2 and 4, giving 3. It is only
// called with at least one value.
double Median(const std::vector<double>& values, bool& isNull) {
    isNull = false;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

}  // namespace

std::span<const TFunctionRegistration> AggregateFunctions() {
    using enum TTypeHint;
    // Built once as a static constant. The SUM and AVG rows supply Value and Inverse steps, so
    // they can also run as window aggregates.
    static constexpr TFunctionRegistration kTable[] = {
        Aggregate("COUNT", "COUNT", 1, 1, Number),
        Aggregate("SUM", "QM_SUM", 1, 1, Number,
                  {SumStep<1>, SumFinal<false>, SumValue<false>, SumStep<-1>}),
        Aggregate("AVG", "QM_AVG", 1, 1, Number,
                  {SumStep<1>, SumFinal<true>, SumValue<true>, SumStep<-1>}),
        Aggregate("MIN", "MIN", 1, 1, Unknown),
        Aggregate("MAX", "MAX", 1, 1, Unknown),
        Aggregate("STDDEV", "STDDEV", 1, 1, Number, {NumberStep, NumberFinal<StdDev>}),
        Aggregate("VARIANCE", "VARIANCE", 1, 1, Number, {NumberStep, NumberFinal<Variance>}),
        Aggregate("MEDIAN", "MEDIAN", 1, 1, Number, {NumberStep, NumberFinal<Median>}),
        // LISTAGG(value, separator) WITHIN GROUP (ORDER BY ...): see ListAggStep.
        Aggregate("LISTAGG", "QM_LISTAGG", 1, 2, String, {ListAggStep, ListAggFinal}),
        // Analytic functions.
        Window("ROW_NUMBER", 0, 0, Number),
        Window("RANK", 0, 0, Number),
        Window("DENSE_RANK", 0, 0, Number),
        Window("PERCENT_RANK", 0, 0, Number),
        Window("CUME_DIST", 0, 0, Number),
        Window("NTILE", 1, 1, Number),
        Window("LAG", 1, 3, Unknown),
        Window("LEAD", 1, 3, Unknown),
        Window("FIRST_VALUE", 1, 1, Unknown),
        Window("LAST_VALUE", 1, 1, Unknown),
        Window("NTH_VALUE", 2, 2, Unknown),
    };
    return kTable;
}

}  // namespace quillmark::sandbox::functions
