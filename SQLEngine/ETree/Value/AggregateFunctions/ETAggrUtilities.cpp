#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

void ThrowLeadingPrecisionExceeded(uint64_t in_precision)
{
    SETHROW(SE_ERR_LEADING_PRECISION_EXCEEDED,
            Support::NumberConverter::ConvertUIntNativeToWString(static_cast<unsigned long>(in_precision)));
}

template <class T>
void CheckLeadingPrecision(const T& in_value, uint64_t in_precision)
{
    const uint32_t leading = in_value.*ETIntervalLayout<T>::FIELDS[ETIntervalLayout<T>::COUNT - 1];
    if (in_precision < Support::NumberConverter::GetNumberOfDigits<unsigned int>(leading))
    {
        ThrowLeadingPrecisionExceeded(in_precision);
    }
}

template <class T>
void CheckLeadingPrecision(const T* in_value, ETDataRequest& io_dataRequest)
{
    CheckLeadingPrecision(*in_value, io_dataRequest.GetSqlData()->GetMetadata()->GetLengthOrIntervalPrecision());
}

#define ET_INSTANTIATE_CHECK(R, T)                                    \
    template void CheckLeadingPrecision<T>(const T&, uint64_t);       \
    template void CheckLeadingPrecision<T>(const T*, ETDataRequest&);
ET_AGGR_UNIT_INTERVAL_PAIRS(ET_INSTANTIATE_CHECK)
ET_AGGR_SECOND_INTERVAL_PAIRS(ET_INSTANTIATE_CHECK)
#undef ET_INSTANTIATE_CHECK

} // namespace SQLEngine
} // namespace Tavro
