// What the numeric function classes share: the typed result slot, the kinds
// of value type, and the scalar function constructor's definition.
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace SQLEngine {
namespace ScalarFnImpl {

using Support::TDWExactNumericType;

// The result's place in the request's holder, of the result type.
template <class R>
R& ResultOf(ETDataRequest& io_request)
{
    R* const result = static_cast<R*>(io_request.GetSqlData()->GetBuffer());
    TAVRO_ASSERT(result);
    return *result;
}

inline bool SetNullResult(ETDataRequest& io_request)
{
    io_request.GetSqlData()->SetNull(true);
    return false;
}

// The computed value into the result, or NULL when an argument was NULL.
template <class R, class Compute>
bool Deliver(bool in_hasArguments, ETDataRequest& io_request, Compute in_compute)
{
    if (!in_hasArguments)
    {
        return SetNullResult(io_request);
    }
    // The slot first: the computation's latency then overlaps the call.
    R& result = ResultOf<R>(io_request);
    result = in_compute();
    return false;
}

template <class T>
inline constexpr bool IS_EXACT = std::is_same_v<T, TDWExactNumericType>;

template <class T>
inline constexpr bool IS_SIGNED_INTEGER = std::is_integral_v<T>&& std::is_signed_v<T>;

// CEILING (UP) or FLOOR: integers unchanged, floating values by the
// platform, exact values moved by one toward the bound when they have a
// fraction on that side of zero, then cut to scale 0.
template <bool UP, class T>
T IntegralBound(const T& in_value)
{
    if constexpr (IS_EXACT<T>)
    {
        if (0 == in_value.GetScale())
        {
            return in_value;
        }
        // Zero counts as not negative.
        const bool moves = in_value.HasFraction() && (UP == in_value.IsPositive());
        T result = moves ? (in_value + (UP ? 1 : -1)) : in_value;
        result.Truncate(0);
        return result;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        return UP ? std::ceil(in_value) : std::floor(in_value);
    }
    else
    {
        return in_value;
    }
}

// A number of places as the exact type takes it: below -32768 counts as
// -32768 (and above 32767 as 32767, which no scale reaches).
inline short ExactPlaces(int in_places)
{
    if (in_places < -32768)
    {
        return -32768;
    }
    return static_cast<short>((in_places > 32767) ? 32767 : in_places);
}

} // namespace ScalarFnImpl
} // namespace SQLEngine
} // namespace Tavro

// The constructor of a function class template over its holder.
#define ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(cls, ...)                                                       \
    template <class T>                                                                                           \
    cls<T>::cls(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments) \
        : __VA_ARGS__(in_metadata, std::move(in_arguments))                                                      \
    {                                                                                                            \
    }

// The log string of a function class template: its name without arguments.
#define ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(cls)    \
    template <class T>                                  \
    Support::tavro_wstring cls<T>::GetLogString() const \
    {                                                   \
        return Support::tavro_wstring(L"" #cls);        \
    }
