#pragma once

#include "SQLEngine/ETree/Value/ETAggregateFn.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class DSIExtExecutorContext;
class ETDistinctValueStore;

// The base of the aggregates with DISTINCT: Update keeps each non-NULL
// operand value of the group in a distinct value store; the first
// RetrieveData of the group has the concrete class fold the group's distinct
// values (CalculateValue) and caches the result, R, until Reset. T is the
// type one distinct value is read in. Node type 23.
//
// Instances (21) are made in one translation unit for the pairs of the
// aggregates over them; see ETAggrUtilities.h.
template <class R, class T>
class ETDistinctAggregateFn : public ETAggregateFn
{
public:
    ~ETDistinctAggregateFn() override;

    ETNodeType GetNodeType() const override;

    // Closes the operand and empties the store; the cached result stays
    // until the next Reset.
    void Close() override;
    void Reset() override;
    // Internal assertion: the group's result has not been computed yet.
    void Update() override;
    // The cached result, computed at the first call of the group; false.
    bool RetrieveData(ETDataRequest& io_request) override;

    // True when the result is NULL (out_value then unused). Walks the values
    // with MoveToNextDistinctValue and GetDistinctValue.
    virtual bool CalculateValue(R& out_value) = 0;

protected:
    // The operand's column size sizes the store's column.
    ETDistinctAggregateFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                          unsigned int in_columnSize, SEAggrFunctionID in_aggregationType,
                          const std::atomic<bool>& in_isCanceled, DSIExtExecutorContext* in_context);

    // True while there is a next distinct value, ascending.
    bool MoveToNextDistinctValue();
    // The current distinct value; the invalid-operation error when there is
    // none. Only for fixed-size operand types (an internal assertion).
    void GetDistinctValue(T& out_value);

    // Adds every distinct value, in ascending order, to the accumulator (an
    // ETAggrAccumulator); answers how many there were.
    template <class Accumulator>
    int64_t FoldDistinctValues(Accumulator& io_accumulator)
    {
        int64_t count = 0;
        while (MoveToNextDistinctValue())
        {
            T value{};
            GetDistinctValue(value);
            io_accumulator.Add(value);
            ++count;
        }
        return count;
    }

private:
    Support::AutoPtr<ETDistinctValueStore> m_valueStore;
    R m_cachedValue;
    bool m_hasCachedValue;
    bool m_isCachedValueNull;
    bool m_hasCurrentValue;
};

} // namespace SQLEngine
} // namespace Tavro
