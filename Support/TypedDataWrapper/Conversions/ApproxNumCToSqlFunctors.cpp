/*
 * Supplies the out-of-line parts of converting approximate C numbers to SQL types: rescaling an
 * exact value, and widening a float for the two SQL types that store a double.
 */
#include "Support/TypedDataWrapper/Conversions/ApproxNumCToSqlFunctors.h"

#include "Support/Exceptions/SupportException.h"

namespace Tavro {
namespace Support {

namespace ApproxNumImpl {

// Returns false when the value does not fit at in_scale. io_cut is written only on the
// non-rounding path, so the caller must initialise it; an equal scale or a rounding leaves it as
// it was.
bool RescaleExact(TDWExactNumericType& io_value, int16_t in_scale, bool in_rounding, bool& io_cut)
{
    if (io_value.GetScale() == in_scale)
    {
        return true;
    }
    if (!in_rounding)
    {
        bool overflow = false;
        io_cut = io_value.SetScale(in_scale, overflow);
        return !overflow;
    }
    try
    {
        io_value.Round(in_scale);
        return true;
    }
    catch (const SupportException&)
    {
        // The rounded magnitude does not fit.
        return false;
    }
}

} // namespace ApproxNumImpl

namespace {

// Each float has an exact double, so nothing is posted to the listener. The length is always
// sizeof(double).
void WidenFloat(const void* in_source, void* in_target, int64_t& io_length)
{
    io_length = sizeof(double);
    ApproxNumImpl::Store(in_target, static_cast<double>(ApproxNumImpl::ReadSource<TDW_C_FLOAT>(in_source)));
}

} // namespace

template <>
void CToSqlFunctorHelper<CToSqlFunctor<TDW_C_FLOAT, TDW_SQL_FLOAT>, TDW_C_FLOAT, TDW_SQL_FLOAT>::Convert(
    const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
{
    WidenFloat(in_source, in_target, io_length);
}

template <>
void CToSqlFunctorHelper<CToSqlFunctor<TDW_C_FLOAT, TDW_SQL_DOUBLE>, TDW_C_FLOAT, TDW_SQL_DOUBLE>::Convert(
    const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
{
    WidenFloat(in_source, in_target, io_length);
}

} // namespace Support
} // namespace Tavro
