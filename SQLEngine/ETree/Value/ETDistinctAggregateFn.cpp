/*
 * Computes an aggregate over the distinct values of its operand. Update collects the values in a
 * store, and the first RetrieveData has CalculateValue work out the result, which is then cached
 * for later reads. MoveToNextDistinctValue and GetDistinctValue are the means to walk the store.
 * Reset has to come before new updates once a result exists, since Update asserts that none is
 * cached.
 */
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"
#include "SQLEngine/ETree/Value/ETDistinctValueStore.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// The store's row blocks and the blocks its sort keeps resident.
const unsigned long STORE_BLOCK_SIZE = 16384;
const unsigned int STORE_BLOCK_COUNT = 8;

} // namespace

template <class R, class T>
ETDistinctAggregateFn<R, T>::ETDistinctAggregateFn(Support::SharedPtr<ETValueExpr> in_operand,
                                                   Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                                   SEAggrFunctionID in_aggregationType,
                                                   const std::atomic<bool>& in_isCanceled,
                                                   DSIExtExecutorContext* in_context)
    : ETAggregateFn(std::move(in_operand), in_metadata, in_aggregationType, SE_SET_QUANTIFIER_DISTINCT),
      m_cachedValue(),
      m_hasCachedValue(false),
      m_isCachedValueNull(true),
      m_hasCurrentValue(false)
{
    // Values tell apart only by their whole text: a long value is fetched
    // whole for the store, which keeps it whole.
    if (ETDistinctValueStore::KeepsValuesWhole(*in_metadata))
    {
        m_operandRequest.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
    m_valueStore.Attach(new ETDistinctValueStore(in_metadata, in_columnSize, STORE_BLOCK_SIZE, STORE_BLOCK_COUNT,
                                                 in_isCanceled, in_context));
}

template <class R, class T>
ETDistinctAggregateFn<R, T>::~ETDistinctAggregateFn()
{
    m_valueStore.Attach(nullptr);
}

template <class R, class T>
ETNodeType ETDistinctAggregateFn<R, T>::GetNodeType() const
{
    return ET_NT_VX_DISTINCT_AGGR_FN;
}

template <class R, class T>
void ETDistinctAggregateFn<R, T>::Close()
{
    GetOperand()->Close();
    // Close resets the store but leaves a cached result in place; clearing that is left to Reset.
    m_valueStore->Reset();
}

template <class R, class T>
void ETDistinctAggregateFn<R, T>::Reset()
{
    m_valueStore->Reset();
    m_hasCachedValue = false;
    m_hasCurrentValue = false;
    m_isCachedValueNull = true;
}

template <class R, class T>
void ETDistinctAggregateFn<R, T>::Update()
{
    TAVRO_ASSERT(!m_hasCachedValue);
    // When FetchOperand answers false nothing is stored, so the row has no effect on the result.
    if (!FetchOperand())
    {
        return;
    }
    // The store takes data only in its appending state, which this call enters; without it the
    // first write would throw.
    m_valueStore->AppendCell();
    m_valueStore->WriteData(m_operandRequest.GetSqlData(), 0);
}

template <class R, class T>
bool ETDistinctAggregateFn<R, T>::RetrieveData(ETDataRequest& io_request)
{
    if (!m_hasCachedValue)
    {
        // From the first value again, should an earlier walk have failed.
        m_valueStore->Rewind();
        m_hasCurrentValue = false;
        m_isCachedValueNull = CalculateValue(m_cachedValue);
        // Set after CalculateValue has returned, so a walk that throws leaves no result cached and
        // the next read starts over.
        m_hasCachedValue = true;
    }
    // A result that is not null is written as an R through a plain cast, so the request's buffer
    // has to be of the matching type.
    if (m_isCachedValueNull)
    {
        io_request.GetSqlData()->SetNull(true);
    }
    else
    {
        *static_cast<R*>(io_request.GetSqlData()->GetBuffer()) = m_cachedValue;
    }
    return false;
}

template <class R, class T>
bool ETDistinctAggregateFn<R, T>::MoveToNextDistinctValue()
{
    // False ends the walk and also makes GetDistinctValue throw until a later move succeeds.
    m_hasCurrentValue = m_valueStore->MoveNext();
    return m_hasCurrentValue;
}

template <class R, class T>
void ETDistinctAggregateFn<R, T>::GetDistinctValue(T& out_value)
{
    // The value is copied below as one fixed-size T, which does not suit character or binary data.
    TAVRO_ASSERT(!GetOperandMetadata()->IsCharacterOrBinaryType());
    if (!m_hasCurrentValue)
    {
        SETHROW_INVALID_OPR("GetDistinctValue");
    }
    // The operand's request serves as the read buffer too, so a walk overwrites the value that
    // Update fetched last.
    m_valueStore->RetrieveValue(m_operandRequest);
    out_value = *static_cast<const T*>(GetOperandBuffer());
}

#define ET_INSTANTIATE_DISTINCT_BASE(R, T) template class ETDistinctAggregateFn<R, T>;
// The members are defined in this source file, so every pair of types in use has to be
// instantiated here; a missing pair shows up as a link error.
ET_AGGR_DISTINCT_BASE_PAIRS(ET_INSTANTIATE_DISTINCT_BASE)
#undef ET_INSTANTIATE_DISTINCT_BASE

} // namespace SQLEngine
} // namespace Tavro
